/*
 * Holds the skinned frame's system menu as a flat list of MenuEntry values, plus a separate
 * caption list for the fixed entries 0 to 8. setLanguage or setListCaption fill the caption list.
 * applyCaptions must run afterwards to copy it onto the entries and to set their visibility from
 * the frame's buttons. add, modify and remove act only from index 9 on. popup turns the whole list
 * into a QMenu whose action data is the entry index it returns.
 */
#include "ui/frame/systemmenu.h"

#include <QAction>
#include <QMenu>

namespace frame {

SystemMenu::SystemMenu()
{
    // Nine default entries are created; the enum leaves 5 and 7 unnamed, and they become the fixed
    // separators that applyCaptions never overwrites.
    for (int i = 0; i < FixedEntries; ++i)
        m_entries.append(MenuEntry{});
    m_entries[5].caption = m_entries[7].caption = QStringLiteral("-");
    // Restore starts disabled; no method of this class enables it again, so a caller has to do
    // that through entry().
    m_entries[Restore].enabled = false;
    // m_captions keeps one slot per fixed entry, so listCaption and setListCaption use the same
    // index numbers as m_entries.
    for (int i = 0; i < FixedEntries; ++i)
        m_captions.append(QString());
}

void SystemMenu::setLanguage(const QString &englishName)
{
    // Only this exact English name matches; any other string, empty included, selects the Chinese
    // set. Slots 5 and 7 are never written.
    if (englishName == QLatin1String("Spanish")) {
        // The Spanish set names no Move and Size; they get their Spanish words.
        m_captions[Restore] = QStringLiteral("Restaurar");
        m_captions[Move] = QStringLiteral("Mover");
        m_captions[Size] = QStringLiteral("Tamaño");
        m_captions[Minimise] = QStringLiteral("Minimizar");
        m_captions[Maximise] = QStringLiteral("Maximizar");
        m_captions[Close] = QStringLiteral("Cerrar");
        m_captions[AlwaysOnTop] = QStringLiteral("Siempre Visible");
    } else {
        // QMenu treats the character after & as the entry's mnemonic.
        m_captions[Restore] = QStringLiteral("还原(&R)");
        m_captions[Move] = QStringLiteral("移动(&M)");
        m_captions[Size] = QStringLiteral("大小(&S)");
        m_captions[Minimise] = QStringLiteral("最小化(&X)");
        m_captions[Maximise] = QStringLiteral("最大化(&N)");
        m_captions[Close] = QStringLiteral("关闭(&C)");
        m_captions[AlwaysOnTop] = QStringLiteral("总在最前面");
    }
}

void SystemMenu::setListCaption(int index, const QString &caption)
{
    // Out-of-range indexes are ignored without any report.
    if (index >= 0 && index < FixedEntries)
        m_captions[index] = caption;
}

void SystemMenu::applyCaptions(bool minButton, bool maxButton)
{
    // Indexes 5 and 7 are skipped, so the separators keep their "-" caption.
    for (int i : {0, 1, 2, 3, 4, 8})
        m_entries[i].caption = m_captions[i];
    // The suffix starts with a run of spaces, which popup turns into a tab so that Alt+F4 lands in
    // the shortcut column.
    m_entries[Close].caption = m_captions[Close] + closeSuffix();
    m_entries[Minimise].visible = minButton;
    m_entries[Maximise].visible = maxButton;
    // Restore and Size follow the Maximise button, not the Minimise one.
    m_entries[Restore].visible = maxButton;
    m_entries[Size].visible = maxButton;
}

void SystemMenu::add(const QString &caption, bool separator, bool enabled, bool checked, bool visible)
{
    // With a separator, the caption entry lands one index later: on a 9-entry list the separator
    // takes index 9 and the caption 10.
    if (separator)
        m_entries.append(MenuEntry{QStringLiteral("-"), true, false, true});
    m_entries.append(MenuEntry{caption, enabled, checked, visible});
}

void SystemMenu::modify(int index, const QString &caption, bool enabled, bool checked, bool visible)
{
    // Fixed entries and out-of-range indexes are left untouched without any report.
    if (index < FixedEntries || !exists(index))
        return;
    MenuEntry &e = m_entries[index];
    // An empty caption means keep the current one, so a caption cannot be set to empty here.
    if (!caption.isEmpty())
        e.caption = caption;
    e.enabled = enabled;
    e.checked = checked;
    e.visible = visible;
}

void SystemMenu::remove(int index)
{
    if (index < FixedEntries || !exists(index))
        return;
    const bool wasLast = index == m_entries.size() - 1;
    m_entries.removeAt(index);
    // Removing the last entry can leave a separator at the end with nothing after it; that
    // separator goes too, but only above the fixed block. Example: with 9 "-" and 10 "X",
    // remove(10) leaves 10 entries with "-" last, so index 9 is removed as well.
    if (wasLast && m_entries.size() > FixedEntries && m_entries.last().caption == QLatin1String("-"))
        m_entries.removeLast();
}

QVariant SystemMenu::value(int index, int property) const
{
    if (!exists(index))
        return QVariant();
    const MenuEntry &e = m_entries[index];
    switch (property) {
    case 0: return e.caption;
    case 1: return e.enabled;
    case 2: return e.checked;
    case 3: return e.visible;
    default: return QVariant();
    }
}

int SystemMenu::popup(QWidget *parent, const QPoint &globalPos, int defaultIndex) const
{
    QMenu menu(parent);
    // The loop index goes into the action data, so the value returned is the m_entries index even
    // though hidden entries and separators create no action.
    for (int i = 0; i < m_entries.size(); ++i) {
        const MenuEntry &e = m_entries[i];
        if (!e.visible)
            continue;
        if (e.caption == QLatin1String("-")) {
            menu.addSeparator();
            continue;
        }
        // The shortcut text after the caption's spaces goes to the right-hand column.
        QString text = e.caption;
        // gap > 0 leaves a caption that starts with two spaces unsplit. Example: a caption X
        // followed by spaces and Alt+F4 becomes X, a tab, then Alt+F4 with the spaces trimmed.
        const int gap = text.indexOf(QLatin1String("  "));
        if (gap > 0)
            text = text.left(gap) + QLatin1Char('\t') + text.mid(gap).trimmed();
        QAction *a = menu.addAction(text);
        a->setData(i);
        a->setEnabled(e.enabled);
        // Always on top is checkable whether or not it is checked; the other entries show a check
        // mark only while checked.
        if (i == AlwaysOnTop || e.checked) {
            a->setCheckable(true);
            a->setChecked(e.checked);
        }
        // The default entry is shown bold and also becomes QMenu's default action.
        if (i == defaultIndex) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
            menu.setDefaultAction(a);
        }
    }
    // exec blocks in a nested event loop; dismissing the menu gives a null action and so -1.
    QAction *chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : -1;
}

} // namespace frame
