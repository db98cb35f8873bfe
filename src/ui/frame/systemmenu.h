#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace frame {

// One entry of the skinned frame's system menu. A caption "-" is a separator.
struct MenuEntry
{
    QString caption;
    bool enabled = true;
    bool checked = false;
    bool visible = true;
};

// The skinned frame's system menu as an indexed list of entries: 0 Restore, 1 Move, 2 Size,
// 3 Minimise, 4 Maximise, 5 separator, 6 Close, 7 separator, 8 Always on top, and from 9 on the
// entries the form adds. The fixed entries 0 to 8 cannot be modified or removed through the
// added-entry calls. Captions of the fixed entries come from a caption list chosen by language.
class SystemMenu
{
public:
    enum Index { Restore = 0, Move = 1, Size = 2, Minimise = 3, Maximise = 4, Close = 6, AlwaysOnTop = 8 };
    static constexpr int FixedEntries = 9;
    // What the Close entry shows after its caption.
    static QString closeSuffix() { return QStringLiteral("            Alt+F4"); }

    SystemMenu();

    // The caption list for a language named in English ("Spanish" gives the Spanish set,
    // everything else the Chinese one).
    void setLanguage(const QString &englishName);
    QString listCaption(int index) const { return m_captions.value(index); }
    void setListCaption(int index, const QString &caption);

    // Copies the caption list onto the fixed entries (Close with its suffix) and shows
    // Minimise only with the Minimise button, Maximise, Restore and Size only with the
    // Maximise button.
    void applyCaptions(bool minButton, bool maxButton);

    int count() const { return m_entries.size(); }
    const MenuEntry &entry(int index) const { return m_entries.at(index); }
    MenuEntry &entry(int index) { return m_entries[index]; }
    bool exists(int index) const { return index >= 0 && index < m_entries.size(); }

    // An added entry (after a separator entry when asked); its index is the entry count before.
    void add(const QString &caption, bool separator, bool enabled, bool checked, bool visible);
    // Only entries above 8; an empty caption keeps the old one.
    void modify(int index, const QString &caption, bool enabled, bool checked, bool visible);
    // Only existing entries above 8; a separator left last in the menu goes with it.
    void remove(int index);
    // Property 0 the caption, 1 enabled, 2 the check mark, 3 shown; an invalid variant otherwise.
    QVariant value(int index, int property) const;

    // Shows the menu at a screen position and returns the chosen entry, or -1. Blocks.
    int popup(QWidget *parent, const QPoint &globalPos, int defaultIndex) const;

private:
    QList<MenuEntry> m_entries;
    QStringList m_captions;
};

} // namespace frame
