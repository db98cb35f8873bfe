/*
 * Tests the JCombo control: a text area (JTexto), a drop button (JImgCbo) and an inner QComboBox
 * list (itemList) that together act as one combo box. The Combo fixture shows a fresh JCombo at 89
 * x 21 pixels and counts its Change signals, and small helpers write and read scratch files and
 * send mouse events straight to a part. The tests cover how items split into "code=text" when
 * TagCode is on, how codes follow inserts and removals, the save and load line format, twip-based
 * layout, the enabled look, opening the list by mouse and keyboard, text-area events, and the
 * stored property round trip. Order matters throughout: TagCode must be set before AddItem for an
 * item to be split.
 */
#include "ui/controls/jcombo.h"

#include "support/testsupport.h"
#include "ui/form/propertybag.h"
#include "ui/form/widgetformhost.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstring>
#include <functional>
#include <vector>

using controls::JCombo;

namespace {

// Gives each test a new, visible JCombo and a Change counter; tests reset the counter to zero
// before the step whose signals they count.
struct Combo : ::testing::Test
{
    Combo()
    {
        // 89 pixels is 1335 twips at 15 twips per pixel, the main window's width that
        // LayoutInTwips checks against.
        combo.resize(89, 21);
        combo.show(); // a hidden widget gets its resize events only when shown
        // The lambda captures this; Qt drops the connection when combo, a member of the fixture,
        // is destroyed.
        QObject::connect(&combo, &JCombo::Change, [this] { ++changes; });
    }
    // Reads the texts from the inner QComboBox, not through JCombo, so with codes on it returns
    // what the list shows: the text part without the code.
    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < combo.ListCount(); ++i)
            out << combo.itemList()->itemText(i);
        return out;
    }
    // Takes the count from the caller rather than from ListCount, so tests can read one index past
    // the last item and expect an empty code there.
    QStringList codes(int n) const
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << combo.code(i);
        return out;
    }
    JCombo combo;
    int changes = 0;
};

// mkpath's result is ignored; a folder that cannot be made shows up later, when the temporary
// folder or the file write fails.
QString scratchDir()
{
    const QString dir = testsupport::buildDir() + QStringLiteral("/scratch/controls");
    QDir().mkpath(dir);
    return dir;
}

// ASSERT_TRUE in a void helper returns only from this helper, so the calling test goes on after a
// failed open; the result of write is not checked.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file and an empty file both yield empty bytes, so callers cannot tell them apart by
// the result.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// For a move no button is held; for press and release the given button is both the cause and the
// held button. sendEvent delivers to this one widget only, bypassing the window system, so no
// popup grab takes part.
void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button,
                  type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

// The table gives the expected split of each item. GetItem always rebuilds "code=text", so "=Book"
// comes back as "Book=Book" and "==x" as "=x".
TEST_F(Combo, ItemsWithCodes)
{
    combo.setTagCode(true);
    const struct
    {
        const char *item;
        const char *text;
        const char *code;
    } cases[] = {
        {"07=Book", "Book", "07"},
        {"=Book", "Book", "Book"},
        {"Book=", "Book", "Book"},
        {"  a=b=c  ", "b=c", "a"},
        {"==x", "x", ""},
        {"类别=源码", "源码", "类别"},
    };
    for (const auto &c : cases) {
        const int before = combo.ListCount();
        combo.AddItem(QString::fromUtf8(c.item));
        ASSERT_EQ(combo.ListCount(), before + 1) << c.item;
        EXPECT_EQ(combo.Text(), QString::fromUtf8(c.text)) << c.item;
        EXPECT_EQ(combo.ListIndex(), before);
        EXPECT_EQ(combo.GetTagCode(), QString::fromUtf8(c.code)) << c.item;
        EXPECT_EQ(combo.GetItem(), QString::fromUtf8(c.code) + "=" + QString::fromUtf8(c.text));
    }
    const int count = combo.ListCount();
    // With codes on, items that are empty, blank or made only of '=' are not added.
    for (const char *nothing : {"", "   ", "=", "=="})
        combo.AddItem(QString::fromLatin1(nothing));
    EXPECT_EQ(combo.ListCount(), count);

    // Codes off: "x=y" stays whole and GetTagCode gives an empty string.
    combo.setTagCode(false); // items are then whole texts
    combo.AddItem(QStringLiteral("x=y"));
    EXPECT_EQ(combo.Text(), QStringLiteral("x=y"));
    EXPECT_EQ(combo.GetTagCode(), QString());
    combo.AddItem(QString());
    // count + 1 counts only "x=y", so the empty string is skipped with codes off as well.
    EXPECT_EQ(combo.ListCount(), count + 1);
}

TEST_F(Combo, AddItemSelectsAndRaisesChangeOnceMore)
{
    combo.AddItem(QStringLiteral("PHP")); // text "0" -> "PHP", then once more
    // AddItem selects the new item, changing the text from the initial "0" and raising Change,
    // then raises Change a second time.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(combo.Text(), QStringLiteral("PHP"));
    combo.AddItem(QStringLiteral("VB"), 0); // inserted before PHP
    EXPECT_EQ(items(), (QStringList{"VB", "PHP"}));
    EXPECT_EQ(combo.ListIndex(), 0);
    combo.AddItem(QStringLiteral("Asp"), -4); // negative counts as 0
    // Index 7 with three items appends at index 3; ListIndex 3 below shows that every AddItem here
    // selects the item just added.
    combo.AddItem(QStringLiteral("Java"), 7); // beyond the end appends
    EXPECT_EQ(items(), (QStringList{"Asp", "VB", "PHP", "Java"}));
    EXPECT_EQ(combo.ListIndex(), 3);
    changes = 0;
    combo.setText(QStringLiteral("Java")); // same text: no change
    EXPECT_EQ(changes, 0);
    combo.setText(QStringLiteral("VB"));
    EXPECT_EQ(changes, 1);
}

// Codes are stored by index alongside the list, so they must shift with every insert and removal.
TEST_F(Combo, InsertAndRemoveMoveTheCodes)
{
    combo.setTagCode(true);
    for (const char *item : {"a=A", "b=B", "c=C"})
        combo.AddItem(QString::fromLatin1(item));
    // Inserting at 1 moves the codes of B and C up to indices 2 and 3 together with their texts,
    // and selects X.
    combo.AddItem(QStringLiteral("x=X"), 1);
    EXPECT_EQ(items(), (QStringList{"A", "X", "B", "C"}));
    EXPECT_EQ(codes(4), (QStringList{"a", "x", "b", "c"}));
    EXPECT_EQ(combo.Text(), QStringLiteral("X"));

    combo.RemoveItem(0);
    EXPECT_EQ(items(), (QStringList{"X", "B", "C"}));
    // After removing index 0 the codes shift back down and index 3 holds no code, so nothing stale
    // is left behind.
    EXPECT_EQ(codes(4), (QStringList{"x", "b", "c", ""}));
    combo.RemoveItem(); // the last one
    EXPECT_EQ(items(), (QStringList{"X", "B"}));
    combo.RemoveItem(5); // out of range: nothing
    combo.RemoveItem(-1);
    EXPECT_EQ(items(), (QStringList{"X", "B"}));
    combo.AddItem(QStringLiteral("d=D"));
    // "d" lands at index 2, where C's code was before C was removed, proving removal cleared that
    // slot.
    EXPECT_EQ(codes(3), (QStringList{"x", "b", "d"}));

    // After Clear, GetItem with or without an index and code(0) all give empty strings.
    combo.Clear();
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(combo.GetItem(), QString());
    EXPECT_EQ(combo.GetItem(0), QString());
    EXPECT_EQ(combo.code(0), QString());
}

// Adds 101 items, c0 to c100; only indices 0 to 99 keep a code.
TEST_F(Combo, OnlyTheFirstHundredItemsKeepCodes)
{
    combo.setTagCode(true);
    for (int i = 0; i <= 100; ++i)
        combo.AddItem(QStringLiteral("c%1=item %1").arg(i));
    EXPECT_EQ(combo.GetItem(99), QStringLiteral("c99=item 99"));
    // Index 100 is past the last code slot, so the code "c100" is lost and GetItem gives only the
    // text.
    EXPECT_EQ(combo.GetItem(100), QStringLiteral("item 100"));
    EXPECT_EQ(combo.GetTagCode(), QString()); // item 100 is selected
    // Inserting at 0 shifts every code up by one; c99 would go to index 100 and is dropped, while
    // its text "item 99" moves there without a code.
    combo.AddItem(QStringLiteral("new=first"), 0);
    EXPECT_EQ(combo.code(0), QStringLiteral("new"));
    EXPECT_EQ(combo.code(99), QStringLiteral("c98")); // c99 would move to 100: dropped
    EXPECT_EQ(combo.GetItem(100), QStringLiteral("item 99"));

    int start = 0;
    // c99 is gone, so searching for it fails.
    EXPECT_FALSE(combo.SetTagCode(QStringLiteral("c99"), start));
    QTemporaryDir dir(scratchDir() + QStringLiteral("/codesXXXXXX"));
    combo.setFileName(dir.filePath(QStringLiteral("many.txt")));
    combo.SaveToFile();
    const QList<QByteArray> lines = readFile(combo.FileName()).split('\n');
    ASSERT_EQ(lines.size(), 103); // 102 items and the empty piece after the last line end
    // Each saved line is GetItem of that index, so the item without a code is written as its bare
    // text.
    EXPECT_EQ(lines[99], QByteArray("c98=item 98\r"));
    EXPECT_EQ(lines[100], QByteArray("item 99\r"));
}

// UpdateItem replaces one item's text in place and leaves the selection where it was.
TEST_F(Combo, UpdateItem)
{
    combo.AddItem(QStringLiteral("one"));
    combo.AddItem(QStringLiteral("two"));
    combo.setListIndex(0);
    changes = 0;
    // Item 0 is selected, so Text follows the new text and Change fires twice: once for the text
    // change and once more.
    combo.UpdateItem(QStringLiteral("uno"), 0);
    EXPECT_EQ(items(), (QStringList{"uno", "two"}));
    EXPECT_EQ(combo.Text(), QStringLiteral("uno")); // the selected item's text
    EXPECT_EQ(changes, 2);
    // Item 1 is not selected, so Text keeps "uno"; indices 2 and -1 below are out of range and
    // change nothing.
    combo.UpdateItem(QStringLiteral("dos"), 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("uno"));
    combo.UpdateItem(QStringLiteral("tres"), 2); // out of range
    combo.UpdateItem(QStringLiteral("tres"), -1);
    EXPECT_EQ(items(), (QStringList{"uno", "dos"}));

    combo.Clear();
    combo.setTagCode(true);
    combo.AddItem(QStringLiteral("1=one"));
    // With codes on, the update is trimmed and split as AddItem does: " 9=nine " becomes code "9"
    // and text "nine".
    combo.UpdateItem(QStringLiteral(" 9=nine "), 0);
    EXPECT_EQ(combo.GetItem(0), QStringLiteral("9=nine"));
    EXPECT_EQ(combo.Text(), QStringLiteral("nine"));

    // Items past the last code index (added before codes were kept) take the item unsplit.
    combo.Clear();
    combo.setTagCode(false);
    combo.AddItem(QStringLiteral("a"));
    combo.AddItem(QStringLiteral("b"));
    combo.setTagCode(true);
    combo.UpdateItem(QStringLiteral("5=five"), 1);
    EXPECT_EQ(items(), (QStringList{"a", "5=five"}));
}

// The search runs from start to the end, trimming the code and ignoring letter case. On a match
// start becomes the index after it, or 0 when that is past the end; on a miss the selection and
// text are cleared.
TEST_F(Combo, SetTagCodeSearchesFromAStartAndWraps)
{
    combo.setTagCode(true);
    for (const char *item : {"07=Book", "ab=Game", "07=Novel", "x=Other"})
        combo.AddItem(QString::fromLatin1(item));
    int start = 0;
    changes = 0;
    // Match at index 0, so start becomes 1; the next call finds index 2 and sets start to 3.
    EXPECT_TRUE(combo.SetTagCode(QStringLiteral("  07 "), start));
    EXPECT_EQ(combo.Text(), QStringLiteral("Book"));
    EXPECT_EQ(combo.GetTagCode(), QStringLiteral("07"));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(combo.SetTagCode(QStringLiteral("07"), start));
    EXPECT_EQ(combo.ListIndex(), 2);
    EXPECT_EQ(start, 3);
    EXPECT_FALSE(combo.SetTagCode(QStringLiteral("07"), start)); // nothing after item 2
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(combo.Text(), QString());
    EXPECT_EQ(combo.GetTagCode(), QString());

    start = 0;
    EXPECT_TRUE(combo.SetTagCode(QStringLiteral("AB"), start)); // any letter case
    EXPECT_EQ(combo.Text(), QStringLiteral("Game"));
    start = 3;
    // "x" is at index 3, the last; index 4 is past the end, so start wraps to 0.
    EXPECT_TRUE(combo.SetTagCode(QStringLiteral("x"), start));
    EXPECT_EQ(start, 0); // past the end
    start = 9; // beyond the end counts as 0
    EXPECT_TRUE(combo.SetTagCode(QStringLiteral("07"), start));
    EXPECT_EQ(combo.ListIndex(), 0);
    changes = 0;
    // A blank code matches nothing; the text is emptied, raising Change, and then Change is raised
    // once more.
    EXPECT_FALSE(combo.SetTagCode(QStringLiteral("   ")));
    EXPECT_EQ(changes, 2); // text emptied, then once more

    // With codes off GetTagCode is empty even for items that were added with codes.
    combo.setTagCode(false);
    combo.setListIndex(1);
    EXPECT_EQ(combo.GetTagCode(), QString());
}

// SaveToFile writes each item as UTF-8 followed by CR LF; LoadedFromFile fills the list and sets
// TagCode from the file.
TEST_F(Combo, SaveAndLoadLines)
{
    QTemporaryDir dir(scratchDir() + QStringLiteral("/fileXXXXXX"));
    const QString path = dir.filePath(QStringLiteral("items.txt"));
    combo.setFileName(path);
    combo.setTagCode(true);
    for (const char *item : {"07=Book", "08=小说"})
        combo.AddItem(QString::fromUtf8(item));
    combo.SaveToFile();
    EXPECT_EQ(readFile(path), QByteArray("07=Book\r\n08=小说\r\n"));

    JCombo other;
    other.setFileName(path);
    // Other starts with TagCode off, so the true result below comes from the file's first line.
    ASSERT_TRUE(other.LoadedFromFile());
    EXPECT_TRUE(other.TagCode());
    EXPECT_EQ(other.ListCount(), 2);
    EXPECT_EQ(other.GetItem(1), QString::fromUtf8("08=小说"));

    // The cases expect: TagCode on only when the first line has '=' neither first nor last; lines
    // starting with ';' and blank lines skipped; a one-character line dropped before any kept item
    // but kept after one; CR, LF and CR LF each end a line; lines cut to 80 characters; a UTF-8
    // byte order mark dropped.
    const struct
    {
        const char *name;
        QByteArray bytes;
        bool tagCode;
        QStringList items;
    } files[] = {
        {"first line splits", "a=b\r\nx=y\r\n", true, {"b", "y"}},
        {"first line whole", "ab\r\nx=y\r\n", false, {"ab", "x=y"}},
        {"first line's = last", "ab=\r\nx=y\r\n", false, {"ab=", "x=y"}},
        {"first line's = first", "=ab\r\nx=y\r\n", false, {"=ab", "x=y"}},
        {"comments and short first lines", ";a=b\r\nq\r\n\r\nPHP\r\n;VB\r\n   \r\nJSP", false, {"PHP", "JSP"}},
        {"bare line feeds and CRs", "PHP\nVB\rAsp\r\n", false, {"PHP", "VB", "Asp"}},
        {"long line cut", QByteArray(100, 'x') + "\r\n", false, {QString(80, 'x')}},
        {"one-character items after the first", "ab\r\nc\r\n", false, {"ab", "c"}},
        {"byte order mark", "\xEF\xBB\xBFVB\r\n", false, {"VB"}},
    };
    for (const auto &f : files) {
        writeFile(path, f.bytes);
        // Setting TagCode to the opposite of the expected value shows that loading sets it from
        // the file rather than leaving it.
        other.setTagCode(!f.tagCode);
        ASSERT_TRUE(other.LoadedFromFile()) << f.name;
        EXPECT_EQ(other.TagCode(), f.tagCode) << f.name;
        QStringList got;
        for (int i = 0; i < other.ListCount(); ++i)
            got << other.itemList()->itemText(i);
        EXPECT_EQ(got, f.items) << f.name;
        // After loading, the last item is selected.
        EXPECT_EQ(other.Text(), f.items.last()) << f.name;
    }

    // GBK text from another system's editor.
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    // The same text saved as GBK bytes must load to the same Chinese text as UTF-8 would.
    writeFile(path, QByteArray(gbk(QString::fromUtf8("源码\r\n游戏\r\n"))));
    ASSERT_TRUE(other.LoadedFromFile());
    EXPECT_EQ(other.GetItem(0), QString::fromUtf8("源码"));

    // Nothing to load: the items stay.
    for (const QByteArray &bytes : {QByteArray(), QByteArray(";only\r\nx\r\n")}) {
        writeFile(path, bytes);
        EXPECT_FALSE(other.LoadedFromFile());
        EXPECT_EQ(other.ListCount(), 2);
    }
    other.setFileName(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_FALSE(other.LoadedFromFile());
    EXPECT_EQ(other.ListCount(), 2);

    // A folder cannot be written: the save ends silently, nothing changes.
    other.setFileName(dir.path());
    other.SaveToFile();
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

// With no FileName set, the file is the object name plus ".Txt" in the application's folder; the
// test removes it at the end.
TEST_F(Combo, DefaultFileIsNamedAfterTheControl)
{
    combo.setObjectName(QStringLiteral("ComSortScratch"));
    combo.AddItem(QStringLiteral("VB"));
    combo.SaveToFile();
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/ComSortScratch.Txt");
    EXPECT_EQ(readFile(path), QByteArray("VB\r\n"));
    combo.Clear();
    // Clear empties only the list, so the load brings back the one saved item.
    EXPECT_TRUE(combo.LoadedFromFile());
    EXPECT_EQ(combo.ListCount(), 1);
    QFile::remove(path);
}

// Width has a minimum of 400 twips, 26.67 pixels rounded up to 27, and height is fixed at 315
// twips, 21 pixels, whatever is asked for.
TEST_F(Combo, LayoutInTwips)
{
    combo.Font()->setSize(8);
    combo.resize(20, 40); // 300 x 600 twips
    EXPECT_EQ(combo.size(), QSize(27, 21)); // 400 x 315 twips at 15 per pixel
    combo.resize(89, 30); // the main window's 1335 twips
    EXPECT_EQ(combo.size(), QSize(89, 21));
    // At 89 pixels the text area is 960 twips (64 pixels) wide and the button starts at 1050 twips
    // (70 pixels), both measured from the right edge.
    EXPECT_EQ(combo.JTexto()->geometry().topLeft(), QPoint(5, 4));
    EXPECT_EQ(combo.JTexto()->width(), 64); // 1335 - 375 twips
    EXPECT_EQ(combo.JImgCbo()->x(), 70);    // 1335 - 285 twips
    EXPECT_LE(combo.JImgCbo()->geometry().right(), 87);
    EXPECT_EQ(combo.itemList()->geometry(), QRect(0, 2, 89, 19));

    // The text area's top moves up as the font grows: 4 pixels at size 8, 3 at size 9, 0 at 12.75.
    combo.Font()->setSize(9);
    EXPECT_EQ(combo.JTexto()->y(), 3); // 60 - 15 twips
    combo.Font()->setSize(12.75);
    EXPECT_EQ(combo.JTexto()->y(), 0); // 60 - 4 x 15
}

// Enabled reads false on a new control although its parts are enabled; only a setEnabled call
// brings the parts, picture and border into line.
TEST_F(Combo, EnabledOnlyWhenWritten)
{
    EXPECT_FALSE(combo.Enabled()); // a new control, parts still enabled
    EXPECT_TRUE(combo.JTexto()->isEnabled());
    EXPECT_EQ(combo.picture(), JCombo::PictureNormal);
    EXPECT_EQ(combo.borderColour(), gdi::rgb(127, 157, 185));

    combo.setEnabled(false);
    EXPECT_FALSE(combo.JTexto()->isEnabled());
    EXPECT_EQ(combo.picture(), JCombo::PictureDisabled);
    EXPECT_EQ(combo.borderColour(), gdi::rgb(192, 192, 192));
    // The disabled background has a grey frame at its edges (x 0 and 88, y 20) and white inside,
    // as at x 3.
    const QImage back = combo.findChild<QLabel *>(QStringLiteral("BackMain"))->pixmap().toImage();
    EXPECT_EQ(gdi::fromQRgb(back.pixel(0, 10)), gdi::rgb(192, 192, 192));
    EXPECT_EQ(gdi::fromQRgb(back.pixel(88, 20)), gdi::rgb(192, 192, 192));
    EXPECT_EQ(gdi::fromQRgb(back.pixel(3, 10)), gdi::White);
    // While disabled a press on the button does not open the list and a move does not make it hot.
    mouse(combo.JImgCbo(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_FALSE(combo.isDroppedDown());
    mouse(combo.JImgCbo(), QEvent::MouseMove, {5, 5});
    EXPECT_EQ(combo.picture(), JCombo::PictureDisabled);

    combo.setEnabled(true);
    EXPECT_TRUE(combo.JTexto()->isEnabled());
    EXPECT_EQ(combo.picture(), JCombo::PictureNormal);
    EXPECT_EQ(combo.borderColour(), gdi::rgb(127, 157, 185));
}

// Button mouse moves make the picture hot until Leave, and report twips from the button's corner:
// pixel (5, 3) times 15 gives 75 and 45.
TEST_F(Combo, DropButtonTogglesTheList)
{
    combo.move(10, 10);
    for (const char *item : {"PHP", "VB", "Asp"})
        combo.AddItem(QString::fromLatin1(item));

    int moves = 0;
    QObject::connect(&combo, &JCombo::MouseMove, [&moves](int, int, double x, double y) {
        ++moves;
        EXPECT_EQ(x, 75.0); // twips from the button's corner
        EXPECT_EQ(y, 45.0);
    });
    mouse(combo.JImgCbo(), QEvent::MouseMove, {5, 3});
    EXPECT_EQ(combo.picture(), JCombo::PictureHot);
    EXPECT_EQ(moves, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(combo.JImgCbo(), &leave);
    EXPECT_EQ(combo.picture(), JCombo::PictureNormal);

    // A press opens the list, sets the picture back to normal, and places the popup at least 2
    // pixels below the control's top, matching the list's top at y 2; a second press closes it.
    mouse(combo.JImgCbo(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(combo.isDroppedDown());
    EXPECT_EQ(combo.picture(), JCombo::PictureNormal);
    const QWidget *popup = combo.itemList()->view()->window();
    EXPECT_GE(popup->mapToGlobal(QPoint(0, 0)).y(), combo.mapToGlobal(QPoint(0, 0)).y() + 2);
    mouse(combo.JImgCbo(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_FALSE(combo.isDroppedDown());

    // Choosing an item in the dropped list puts its text into the text area.
    combo.showDropDown();
    combo.itemList()->setCurrentIndex(1);
    // Emitting activated acts as the list's choice of row 1; the combo then copies that row's text
    // into the text area and selects it.
    emit combo.itemList()->activated(1);
    combo.hideDropDown();
    EXPECT_EQ(combo.Text(), QStringLiteral("VB"));
    EXPECT_EQ(combo.ListIndex(), 1);
}

// The mouse on the drop button as the window system delivers it: the open list takes the
// pointer, so later events of the same gesture reach the list, not the button.
TEST_F(Combo, TheListOpensWithAClickAndStaysOpen)
{
    for (const char *item : {"PHP", "VB", "Asp", "DotNet"})
        combo.AddItem(QString::fromLatin1(item));
    combo.setText(QStringLiteral("VB"));
    combo.setEnabled(true);
    // Gestures go to the combo's own QWindow through QTest, so the open popup's pointer grab takes
    // part, unlike the mouse helper above.
    QWindow *window = combo.windowHandle();
    ASSERT_NE(window, nullptr);
    // The combo is a top-level window, so its coordinates are the window's coordinates.
    const QPoint button = combo.JImgCbo()->geometry().center();
    // Maps the centre of a row from the popup's viewport into combo coordinates, so the gesture is
    // sent to the combo's window at a point over the popup.
    auto itemAt = [this](int row) {
        QAbstractItemView *view = combo.itemList()->view();
        return combo.mapFromGlobal(view->viewport()->mapToGlobal(view->visualRect(view->model()->index(row, 0)).center()));
    };

    struct Case
    {
        const char *name;
        std::function<void()> gesture;
        bool open;
        const char *text;
    };
    // The cases expect a release within the double-click interval of the opening press to leave
    // the list open with the text unchanged, and a later release over an item to choose it and
    // close the list.
    const Case cases[] = {
        {"press and release", [&] {
             QTest::mousePress(window, Qt::LeftButton, {}, button);
             QTest::mouseRelease(window, Qt::LeftButton, {}, button);
         }, true, "VB"},
        // Two clicks: the second closes what the first opened.
        {"double click", [&] { QTest::mouseDClick(window, Qt::LeftButton, {}, button); }, false, "VB"},
        {"press, drag onto an item at once, release", [&] {
             QTest::mousePress(window, Qt::LeftButton, {}, button);
             QTest::mouseMove(window, itemAt(2));
             QTest::mouseRelease(window, Qt::LeftButton, {}, itemAt(2));
         }, true, "VB"},
        {"press, drag onto an item, wait, release", [&] {
             QTest::mousePress(window, Qt::LeftButton, {}, button);
             QTest::mouseMove(window, itemAt(2));
             QTest::qWait(QApplication::doubleClickInterval() + 100);
             QTest::mouseRelease(window, Qt::LeftButton, {}, itemAt(2));
         }, false, "Asp"},
    };
    for (const Case &c : cases) {
        combo.setText(QStringLiteral("VB"));
        c.gesture();
        QApplication::processEvents();
        EXPECT_EQ(combo.isDroppedDown(), c.open) << c.name;
        EXPECT_EQ(combo.Text(), QString::fromLatin1(c.text)) << c.name;
        if (c.open) { // the item the text area shows, or the one the pointer went to
            // Press and release keeps row 1, the "VB" in the text area; the drag cases leave the
            // row the pointer went to, 2, current.
            EXPECT_EQ(combo.itemList()->view()->currentIndex().row(), std::strcmp(c.name, "press and release") ? 2 : 1)
                << c.name;
        }
        // A click on the button closes an open list.
        if (combo.isDroppedDown()) {
            QTest::mouseClick(window, Qt::LeftButton, {}, button);
            EXPECT_FALSE(combo.isDroppedDown()) << c.name;
        }
        QTest::qWait(QApplication::doubleClickInterval() + 50); // the next gesture is not a double click
    }
}

// F4, Alt+Down and Alt+Up on the text area open the list with the text's item current; Return or
// Enter chooses, Esc closes without choosing.
TEST_F(Combo, TheKeyboardOpensAndWorksTheList)
{
    for (const char *item : {"PHP", "VB", "Asp", "DotNet"})
        combo.AddItem(QString::fromLatin1(item));
    combo.setEnabled(true);
    struct Case
    {
        const char *name;
        Qt::Key open;
        Qt::KeyboardModifiers modifiers;
        std::vector<Qt::Key> keys; // given to the open list
        bool staysOpen;
        const char *text;
    };
    const Case cases[] = {
        {"F4, Down, Enter", Qt::Key_F4, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Return}, false, "Asp"},
        {"Alt+Down, Up, Enter", Qt::Key_Down, Qt::AltModifier, {Qt::Key_Up, Qt::Key_Enter}, false, "PHP"},
        {"F4, Down, Esc", Qt::Key_F4, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Escape}, false, "VB"},
        {"Alt+Up, nothing", Qt::Key_Up, Qt::AltModifier, {}, true, "VB"},
    };
    for (const Case &c : cases) {
        combo.setText(QStringLiteral("VB"));
        QTest::keyClick(combo.JTexto(), c.open, c.modifiers);
        ASSERT_TRUE(combo.isDroppedDown()) << c.name;
        EXPECT_EQ(combo.itemList()->view()->currentIndex().row(), 1) << c.name;
        EXPECT_EQ(combo.Text(), QStringLiteral("VB")) << c.name; // the key typed nothing
        for (Qt::Key k : c.keys)
            QTest::keyClick(combo.itemList()->view(), k);
        EXPECT_EQ(combo.isDroppedDown(), c.staysOpen) << c.name;
        EXPECT_EQ(combo.Text(), QString::fromLatin1(c.text)) << c.name;
        // Closing here makes every case start with the list shut, also for the case that leaves it
        // open.
        combo.hideDropDown();
    }
}

// A press and release on the text area raise MouseDown with button 1 and then Click; keys raise
// KeyDown, KeyPress and KeyUp, and KeyDown's shift argument is 1 for Shift.
TEST_F(Combo, TextAreaEventsAndChineseInput)
{
    int clicks = 0, downs = 0, presses = 0, keyDowns = 0, keyUps = 0, lastAscii = 0, lastCode = 0;
    QObject::connect(&combo, &JCombo::Click, [&] { ++clicks; });
    QObject::connect(&combo, &JCombo::MouseDown, [&](int button, int, double, double) {
        ++downs;
        EXPECT_EQ(button, 1);
    });
    QObject::connect(&combo, &JCombo::KeyPress, [&](int ascii) { ++presses, lastAscii = ascii; });
    QObject::connect(&combo, &JCombo::KeyDown, [&](int code, int shift) {
        ++keyDowns, lastCode = code;
        EXPECT_EQ(shift, 1);
    });
    QObject::connect(&combo, &JCombo::KeyUp, [&](int, int) { ++keyUps; });

    mouse(combo.JTexto(), QEvent::MouseButtonPress, {3, 3});
    mouse(combo.JTexto(), QEvent::MouseButtonRelease, {3, 3});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);

    combo.setText(QString());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(combo.JTexto(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(combo.JTexto(), &release);
    EXPECT_EQ(keyDowns, 1);
    EXPECT_EQ(lastCode, 65);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(lastAscii, 'A');
    EXPECT_EQ(keyUps, 1);
    EXPECT_EQ(combo.Text(), QStringLiteral("A"));
    // A shifted digit reports its key with the shift state, not code 0.
    QKeyEvent bang(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, QStringLiteral("!"));
    QApplication::sendEvent(combo.JTexto(), &bang);
    EXPECT_EQ(keyDowns, 2);
    // Shift+1 arrives as Key_Exclam, but KeyDown reports 49, the code of the digit key, with
    // KeyPress giving '!'.
    EXPECT_EQ(lastCode, 49);
    EXPECT_EQ(lastAscii, '!');
    combo.setText(QStringLiteral("A"));

    changes = 0;
    // The composing string alone leaves the text unchanged; only the committed "中文" is appended
    // after "A".
    QInputMethodEvent compose(QStringLiteral("zhong"), {});
    QApplication::sendEvent(combo.JTexto(), &compose);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("中文"));
    QApplication::sendEvent(combo.JTexto(), &commit);
    EXPECT_EQ(combo.Text(), QString::fromUtf8("A中文"));
    EXPECT_GE(changes, 1);
}

// WriteProperties stores only values that differ from their defaults, so a new control writes an
// empty bag.
TEST_F(Combo, StoredProperties)
{
    QWidget form;
    form::WidgetFormHost host(&form);
    JCombo a(&host, &form);
    a.setObjectName(QStringLiteral("ComSort"));
    form::PropertyBag fresh;
    a.WriteProperties(fresh);
    EXPECT_TRUE(fresh.isEmpty()); // a new control differs from nothing the form keeps

    a.setText(QStringLiteral("VB"));
    a.setBackColor(gdi::rgb(1, 2, 3));
    a.setForeColor(gdi::rgb(4, 5, 6));
    QFont f(QStringLiteral("DejaVu Sans"), 10);
    a.setFont(form::StdFont::create(f));
    a.setLocked(true);
    a.setMaxLength(12);
    a.setToolTipText(QString::fromUtf8("选择源码类别"));
    a.setFieldName(QStringLiteral("category"));
    a.setEnabled(false);
    a.setTagCode(true);
    a.setFileName(QStringLiteral("lists/categories.txt"));
    // Changing TagCode is reported to the host under the control's name.
    EXPECT_TRUE(host.changedProperties().contains(QStringLiteral("ComSort.TagCode")));

    form::PropertyBag bag;
    a.WriteProperties(bag);
    // The names follow the order they are written in; Enabled false matches the stored default, so
    // it is left out.
    EXPECT_EQ(bag.names(), (QStringList{"Text", "BackColor", "Font", "ForeColor", "Locked", "MaxLength",
                                        "ToolTipText", "FieldName", "TagCode", "FileName"})); // Enabled false is the stored default
    JCombo b(&host, &form);
    b.setEnabled(true);
    // The bag goes through JSON and back, as a stored form would.
    b.ReadProperties(form::PropertyBag::fromJson(bag.toJson()));
    EXPECT_EQ(b.Text(), QStringLiteral("VB"));
    EXPECT_EQ(b.BackColor(), gdi::rgb(1, 2, 3));
    EXPECT_EQ(b.ForeColor(), gdi::rgb(4, 5, 6));
    EXPECT_EQ(b.Font()->Size(), 10);
    EXPECT_TRUE(b.Locked());
    EXPECT_TRUE(b.JTexto()->isReadOnly());
    EXPECT_EQ(b.MaxLength(), 12);
    EXPECT_EQ(b.JTexto()->maxLength(), 12);
    EXPECT_EQ(b.ToolTipText(), QString::fromUtf8("选择源码类别"));
    EXPECT_EQ(b.FieldName(), QStringLiteral("category"));
    EXPECT_TRUE(b.TagCode());
    EXPECT_EQ(b.FileName(), QStringLiteral("lists/categories.txt"));
    // The stored Enabled is kept but not applied to the parts.
    EXPECT_FALSE(b.Enabled());
    EXPECT_TRUE(b.JTexto()->isEnabled());
    EXPECT_EQ(b.picture(), JCombo::PictureNormal);

    JCombo c(&host, &form);
    // An empty bag gives the defaults: Text "0", the system window text colour, and no selection.
    c.ReadProperties(form::PropertyBag());
    EXPECT_EQ(c.Text(), QStringLiteral("0"));
    EXPECT_EQ(c.ForeColor(), gdi::SysWindowText);
    EXPECT_EQ(c.ListIndex(), -1);
}
