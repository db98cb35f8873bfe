/*
 * Drives the main window end to end against a local demo site. The suite starts one DemoServer for
 * all tests. Each test removes the settings file, then builds a ModMain with a fresh key and a
 * ForMain pointed at the server root, so every test starts like a first start. A hook records
 * message boxes instead of showing them, so refusals never block. The tests cover the loaded
 * layout and control properties, window flags and keys, what a restart keeps, list behaviour,
 * texts driven by WininetDown signals, whole, stopped and closed crawls, and drawing at device
 * pixel ratios, and several of them save screenshots.
 */
#include "app/formain.h"
#include "app/forwebs.h"
#include "app/modmain.h"
#include "app/windowcontrols.h"
#include "crawl/crawler.h"
#include "demoserver.h"
#include "net/wininetdown.h"
#include "support/mouseclick.h"
#include "support/testsupport.h"
#include "ui/dialogs/lineshape.h"
#include "ui/form/controlfactory.h"
#include "ui/gdi/fontsubstitutions.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>

// Lets gtest print rectangles as QRect(x, y, w, h) when a geometry check fails; it is declared at
// global scope, beside QRect, so gtest's lookup finds it.
inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}

namespace {

using crawl::CrawlList;

// The arguments of one recorded message box call; flags is copied from the reference at the moment
// of the call.
struct Message
{
    QString text;
    qint32 flags;
    QString title;
    QWidget *owner;
};

// Screenshots of a run with a scale factor (see DrawnControlsAtEveryScale) go to app-scale<f>.
QString screenshotPath(const QString &name)
{
    // With QT_SCALE_FACTOR unset or "1" the folder is screenshots/app; with "1.5" it is
    // screenshots/app-scale1.5. A failure of mkpath is ignored here and only shows when the image
    // is saved.
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
    const QString dir = testsupport::buildDir() + QStringLiteral("/screenshots/app")
        + (scale.isEmpty() || scale == QLatin1String("1") ? QString() : QStringLiteral("-scale") + scale);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

class ForMainTest : public ::testing::Test
{
protected:
    // Font substitutions are registered and the server started once, before any window draws; a
    // failed start fails the setup of the whole suite.
    static void SetUpTestSuite()
    {
        gdi::registerFontSubstitutions();
        s_server = new demosite::DemoServer;
        ASSERT_TRUE(s_server->start());
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override
    {
        // The factory is a member of each fixture instance, so the window controls are registered
        // again for every test.
        app::registerWindowControls(m_factory);
        QFile::remove(app::ForMain::settingsFile()); // every test starts as a first start
        // A fresh key per test keeps one test's instance from counting as already running in the
        // next; ASecondCopyShowsNoWindow reuses the key on purpose.
        m_key = QStringLiteral("tarvo-test-") + QUuid::createUuid().toString(QUuid::Id128);
        m_mod = std::make_unique<app::ModMain>(m_factory, m_key);
        // Each message is recorded and answered with 1, so Start's refusals return at once without
        // a dialog on screen.
        m_mod->setMessageBoxHook([this](const QString &text, qint32 &flags, const QString &title, QWidget *owner) {
            m_messages.push_back({text, flags, title, owner});
            return qint32(1);
        });
        // The window holds a reference to the mod, so the mod is built first; load returns false
        // when another instance with the same key is running.
        m_window = std::make_unique<app::ForMain>(*m_mod, m_factory, root());
        ASSERT_TRUE(m_window->load());
        m_window->show();
        ASSERT_TRUE(m_save.isValid());
    }

    void TearDown() override
    {
        // The window is destroyed before the mod it refers to.
        m_window.reset();
        m_mod.reset();
    }

    static QString root() { return QString::fromStdString(s_server->root()); }
    static const demosite::SiteModel &site() { return s_server->site(); }

    // A click with the mouse, as the user gives it.
    static void click(QWidget *w) { testsupport::click(w); }

    // Sends a buttonless move straight to the viewport, with both local and global positions,
    // which is what the list's pointer tooltips react to.
    static void mouseMove(QWidget *viewport, const QPoint &at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }

    // Presses Start with the category and the save folder given; returns when the crawl is over.
    void crawl(const QString &category, const QString &savePath)
    {
        // The fields are set directly, not typed; with an empty category or folder, Start refuses
        // with a message instead of crawling.
        m_window->ComSort()->setText(category);
        m_window->savePath()->setText(savePath);
        click(m_window->cmbStart(0));
    }

    // The save folder with its trailing slash, in the form the window shows.
    QString saveFolder() const { return m_save.path() + QLatin1Char('/'); }
    // Each crawl list is a pair: a visible QListWidget with the text lines, and a hidden list with
    // the addresses read through hiddenList.
    QListWidget *list(CrawlList l) const { return m_window->visibleList(l); }
    QStringList lines(CrawlList l) const
    {
        QStringList out;
        for (int i = 0; i < list(l)->count(); ++i)
            out << list(l)->item(i)->text();
        return out;
    }

    // Shared by every test in the suite; set up and torn down by the static suite hooks.
    static demosite::DemoServer *s_server;
    form::ControlFactory m_factory;
    QString m_key;
    std::unique_ptr<app::ModMain> m_mod;
    std::unique_ptr<app::ForMain> m_window;
    std::vector<Message> m_messages;
    // In the temporary folder, not the build folder: the screenshots show it, and the README
    // shows the screenshots.
    QTemporaryDir m_save{QDir::tempPath() + QStringLiteral("/formain-XXXXXX")};
};

demosite::DemoServer *ForMainTest::s_server = nullptr;

// Checks the state right after load: VB chosen among 11 categories from PHP to Book, empty counts,
// Start enabled and Stop disabled, and the default save folder ending in /Java/.
TEST_F(ForMainTest, AfterLoad)
{
    app::ForMain &w = *m_window;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tarvo网络资源下载 v1.2.0108"));
    EXPECT_EQ(w.ComSort()->Text(), QStringLiteral("VB"));
    EXPECT_EQ(w.ComSort()->ListCount(), 11);
    EXPECT_EQ(w.ComSort()->GetItem(0), QStringLiteral("PHP"));
    EXPECT_EQ(w.ComSort()->GetItem(10), QStringLiteral("Book"));
    EXPECT_EQ(w.allNumber()->text(), QString());
    EXPECT_EQ(w.partNumber()->text(), QString());
    EXPECT_TRUE(w.cmbStart(0)->Enabled());
    EXPECT_FALSE(w.cmbStart(1)->Enabled());
    EXPECT_EQ(w.labMessage()->text(), QStringLiteral("状态栏: "));
    EXPECT_EQ(w.savePath()->Text(), app::ForMain::defaultSaveFolder());
    EXPECT_TRUE(w.savePath()->Text().endsWith(QStringLiteral("/Java/")));
    EXPECT_FALSE(w.frame()->MaxButton());
    EXPECT_EQ(w.frame()->BorderStyle(), 0);
    EXPECT_EQ(w.frame()->Style(), 5);
    EXPECT_EQ(w.frame()->CustomBackColor(), 0xF0F0F0u);

    // The four visible lists are the only lists: the address halves of the pairs are data.
    EXPECT_EQ(w.findChildren<QListWidget *>().size(), 4);
    // No crawl has run, so every hidden address list is still empty.
    for (const CrawlList l : {CrawlList::Sort, CrawlList::Urls, CrawlList::OK, CrawlList::NG})
        EXPECT_TRUE(w.hiddenList(l).isEmpty());
    EXPECT_EQ(list(CrawlList::Urls)->toolTip(), QStringLiteral("你可以通过双击列表来手动打开网址"));
    EXPECT_EQ(w.ComSort()->ToolTipText(), QStringLiteral("选择源码类别"));

    // Positions inside the group frames, at 15 twips per pixel.
    const std::vector<std::pair<const char *, QRect>> places = {
        {"ComSort", QRect(8, 16, 89, 21)},        {"listSort(0)", QRect(8, 40, 89, 446)},
        {"Label1(0)", QRect(8, 20, 78, 12)},      {"allNumber", QRect(90, 20, 39, 12)},
        {"ListUrls(0)", QRect(8, 40, 313, 446)},  {"savePath", QRect(8, 16, 337, 21)},
        {"cmbSave", QRect(352, 16, 89, 25)},      {"cmbStart(0)", QRect(352, 40, 89, 25)},
        {"cmbStart(1)", QRect(352, 64, 89, 25)},  {"allProcess", QRect(56, 43, 289, 17)},
        {"partProcess", QRect(56, 67, 289, 17)},  {"labMessage", QRect(8, 96, 423, 12)},
        {"ListOK(0)", QRect(8, 136, 433, 170)},   {"ListNG(0)", QRect(8, 328, 433, 158)},
    };
    // At 15 twips per pixel the expected rectangles are twip positions divided by 15; a width of
    // 89 pixels, for example, stands for 1335 twips.
    for (const auto &[name, rect] : places) {
        QWidget *c = w.control(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->geometry(), rect) << name;
    }
    EXPECT_EQ(qobject_cast<QGroupBox *>(w.control(QStringLiteral("Frame3")))->title(),
              QStringLiteral("下载资源进度及状态"));
    EXPECT_EQ(qobject_cast<QLabel *>(w.control(QStringLiteral("Label3")))->text(), QStringLiteral("当  前:"));
    // Line1 is drawn as a shape from (8, 113) to (440, 113), a horizontal rule across the frame.
    auto *line = qobject_cast<dialogs::LineShape *>(w.control(QStringLiteral("Line1")));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->from(), QPoint(8, 113));
    EXPECT_EQ(line->to(), QPoint(440, 113));
    EXPECT_EQ(line->BorderColor(), 0x808080u);
    // The save, Start and Stop buttons share one style, colours, focus rectangle and font.
    for (const char *name : {"cmbSave", "cmbStart(0)", "cmbStart(1)"}) {
        auto *b = qobject_cast<button::qxbutton *>(w.control(QString::fromLatin1(name)));
        EXPECT_EQ(b->ButtonStyle(), 5) << name;
        EXPECT_EQ(b->BackColor(), 0xAA6D00u) << name;
        EXPECT_EQ(b->ForeColor(), 0xFFFFFFu) << name;
        EXPECT_TRUE(b->ShowFocusRect()) << name;
        EXPECT_EQ(b->Font()->Name(), QStringLiteral("宋体")) << name;
    }
    // Both progress bars start at zero and show a single space as their text.
    for (controls::ProgressBars *bar : {w.allProcess(), w.partProcess()}) {
        EXPECT_EQ(bar->Theme(), 9);
        EXPECT_EQ(bar->TextStyle(), 3);
        EXPECT_EQ(bar->TextEffect(), 5);
        EXPECT_EQ(bar->TextEffectColor(), 0xFFFFFFu);
        EXPECT_EQ(bar->Value(), 0);
        EXPECT_EQ(bar->Text(), QStringLiteral(" "));
    }
    EXPECT_TRUE(w.grab().toImage().save(screenshotPath(QStringLiteral("formain-before-crawl.png"))));
}

TEST_F(ForMainTest, TheFixedWindowTellsTheWindowManagerItCannotGrowOrMaximise)
{
    app::ForMain &w = *m_window;
    // Equal minimum and maximum sizes fix the window at its current size.
    EXPECT_EQ(w.minimumSize(), w.size());
    EXPECT_EQ(w.maximumSize(), w.size());
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(w.isVisible());
    // The window system shows the program's icon (the drawn title bar keeps its own look).
    EXPECT_FALSE(w.windowIcon().pixmap(32, 32).isNull());
}

// The loop visits the text field inside ComSort and the one inside savePath.
TEST_F(ForMainTest, WindowKeysWorkInTheTextFields)
{
    // Alt+Space opens the system menu and types nothing; Alt+F4 closes the window; both
    // wherever the text cursor is.
    QWidget *fields[] = {m_window->ComSort()->JTexto(), m_window->savePath()->TxtSpin()};
    for (QWidget *field : fields) {
        ASSERT_NE(field, nullptr);
        // Shown again each round, because the previous round's Alt+F4 closed the window.
        m_window->show();
        m_window->activateWindow();
        QApplication::setActiveWindow(m_window.get());
        field->setFocus();
        auto *edit = qobject_cast<QLineEdit *>(field);
        ASSERT_NE(edit, nullptr);
        const QString before = edit->text();
        int menus = 0;
        // The hook stands in for the real system menu: it counts the calls and returns -1, meaning
        // no entry was picked, so no menu blocks the test.
        m_window->frame()->setMenuPopup([&](const QPoint &, int) {
            ++menus;
            return -1;
        });
        QTest::keyClick(field, Qt::Key_Space, Qt::AltModifier);
        EXPECT_EQ(edit->text(), before) << field->objectName().toStdString();
        EXPECT_EQ(menus, 1) << field->objectName().toStdString();
        QTest::keyClick(field, Qt::Key_F4, Qt::AltModifier);
        EXPECT_FALSE(m_window->isVisible()) << field->objectName().toStdString();
    }
}

TEST_F(ForMainTest, AFirstStartIsCentredAndTheNextStartsWhereTheLastEnded)
{
    // First start (no settings): the specified state, in the middle of the screen.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window's rectangle centred on the available area, with left and top clamped so a window
    // larger than the area still starts at its top-left corner.
    QRect centred(QPoint(), m_window->size());
    centred.moveCenter(area.center());
    EXPECT_EQ(m_window->pos(), QPoint(std::max(centred.left(), area.left()), std::max(centred.top(), area.top())));

    struct Case
    {
        const char *name;
        QString category;
        QString folder;
        QPoint position;
        QString expectCategory;
        bool placeKept;
    };
    // Each case sets the fields and position, closes and destroys the window, then loads a new mod
    // and window with the same key. "VB " with a trailing space is not a list entry, so VB comes
    // back. The folder /x/ is kept although it does not exist. A position off every screen is
    // replaced by one whose centre lies in the available area.
    const Case cases[] = {
        {"all kept", QStringLiteral("Delphi"), saveFolder(), QPoint(20, 30), QStringLiteral("Delphi"), true},
        {"an unknown category is not taken", QStringLiteral("VB "), saveFolder(), QPoint(0, 0), QStringLiteral("VB"), true},
        {"a place off every screen is not taken", QStringLiteral("Java"), QStringLiteral("/x/"), QPoint(-5000, 9000),
         QStringLiteral("Java"), false},
    };
    for (const Case &c : cases) {
        m_window->ComSort()->setText(c.category);
        m_window->savePath()->setText(c.folder);
        m_window->move(c.position);
        // The test relies on closing or destroying the window to store the settings that the next
        // load reads.
        m_window->close();
        m_window.reset();
        // The window was reset first because it refers to the old mod, which is destroyed by this
        // assignment.
        m_mod = std::make_unique<app::ModMain>(m_factory, m_key);
        m_window = std::make_unique<app::ForMain>(*m_mod, m_factory, root());
        ASSERT_TRUE(m_window->load()) << c.name;
        EXPECT_EQ(m_window->ComSort()->Text(), c.expectCategory) << c.name;
        EXPECT_EQ(m_window->savePath()->Text(), c.folder) << c.name;
        if (c.placeKept)
            EXPECT_EQ(m_window->pos(), c.position) << c.name;
        else
            EXPECT_TRUE(area.contains(m_window->geometry().center())) << c.name;
    }
}

// Sixty lines are appended, then lines far apart are selected in an order that jumps both down and
// up; processEvents lets the list scroll before the current item's rectangle must lie wholly
// inside the viewport.
TEST_F(ForMainTest, TheCurrentLineIsShownWhole)
{
    for (const CrawlList l : {CrawlList::Urls, CrawlList::OK, CrawlList::NG}) {
        QListWidget *visible = list(l);
        for (int i = 0; i < 60; ++i)
            m_window->appendPair(l, QStringLiteral("第%1行").arg(i), QStringLiteral("http://site/%1.html").arg(i));
        for (int line : {59, 20, 0, 37}) {
            m_window->selectLine(l, line);
            QApplication::processEvents();
            EXPECT_TRUE(visible->viewport()->rect().contains(visible->visualItemRect(visible->item(line))))
                << visible->objectName().toStdString() << " line " << line;
        }
        // Appending keeps rows of one height without measuring each.
        EXPECT_TRUE(visible->uniformItemSizes());
    }
}

TEST_F(ForMainTest, ANewTransferClearsTheFileBarsText)
{
    // Emitting the downloader's signals directly imitates a transfer without any network traffic.
    net::WininetDown &wd = m_window->crawler()->wd();
    // Progress takes total size, bytes received and speed; these values give the text 1.00 KB/2.00
    // KB(512 bytes/S), and Status(1), the start of a new session, then empties it.
    emit wd.Progress(2048, 1024, 512);
    EXPECT_FALSE(m_window->partProcess()->Text().trimmed().isEmpty());
    emit wd.Status(1);
    EXPECT_EQ(m_window->partProcess()->Text(), QString());
}

// With both fields empty only one message comes, the save folder's; with a folder but no category
// the category's message follows. So the folder is checked first and each click stops at its first
// refusal, leaving the buttons and status line as they were.
TEST_F(ForMainTest, StartRefusesEmptyFieldsWithOneMessage)
{
    crawl(QString(), QString());
    crawl(QString(), saveFolder());
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0].text, QStringLiteral("下载地址不能为空!"));
    EXPECT_EQ(m_messages[1].text, QStringLiteral("请选择下载类别!"));
    for (const Message &m : m_messages) {
        EXPECT_EQ(m.title, QStringLiteral("错误提示"));
        EXPECT_EQ(m.flags, 0);
        EXPECT_EQ(m.owner, nullptr);
    }
    EXPECT_TRUE(m_window->cmbStart(0)->Enabled());
    EXPECT_FALSE(m_window->cmbStart(1)->Enabled());
    EXPECT_EQ(m_window->labMessage()->text(), QStringLiteral("状态栏: "));
}

TEST_F(ForMainTest, AWholeCategoryThroughTheWindow)
{
    const auto &resources = site().resources("VB");
    const int n = int(resources.size());
    bool sawRunningButtons = false;
    bool shot = false;
    // The crawl runs a nested event loop, so this timer ticks during it: it notes whether Start
    // and Stop ever swapped to the running state and grabs one screenshot once six success lines
    // exist.
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!m_window->cmbStart(0)->Enabled() && m_window->cmbStart(1)->Enabled())
            sawRunningButtons = true;
        if (!shot && list(CrawlList::OK)->count() >= 6) {
            shot = true;
            m_window->grab().toImage().save(screenshotPath(QStringLiteral("formain-during-crawl.png")));
        }
    });
    tick.start();
    crawl(QStringLiteral("VB"), saveFolder());
    tick.stop();

    EXPECT_TRUE(sawRunningButtons);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(m_messages.empty());
    // One Sort line per subcategory of VB, with a hidden address for each.
    EXPECT_EQ(list(CrawlList::Sort)->count(), int(site().subcategories("VB").size()));
    EXPECT_EQ(m_window->hiddenList(CrawlList::Sort).size(), list(CrawlList::Sort)->count());
    ASSERT_EQ(list(CrawlList::Urls)->count(), n);
    // Hidden addresses are full links: the server root followed by the resource's page path.
    EXPECT_EQ(m_window->hiddenList(CrawlList::Urls).front(), root() + QString::fromStdString(resources.front().pagePath));
    EXPECT_EQ(m_window->allNumber()->text(), QString::fromStdString(site().totalText("VB")));
    EXPECT_EQ(m_window->partNumber()->text(), QString::number(n));

    // A package and an image per resource, each logged with the time of day.
    const QStringList ok = lines(CrawlList::OK);
    // Two success lines per resource, one for the package and one for the image, and no failures.
    ASSERT_EQ(ok.size(), 2 * n);
    EXPECT_TRUE(lines(CrawlList::NG).isEmpty());
    // A line is a [hh:mm:ss] time, some text, a space, then one of the two success endings.
    const QRegularExpression logLine(QStringLiteral(u"^\\[\\d\\d:\\d\\d:\\d\\d\\].+ (资源|图片)下载成功!$"));
    for (const QString &line : ok)
        EXPECT_TRUE(logLine.match(line).hasMatch()) << line.toStdString();
    EXPECT_EQ(m_window->hiddenList(CrawlList::OK).size(), 2 * n);
    // The second log line still belongs to the first resource and carries that resource's page
    // address.
    EXPECT_EQ(m_window->hiddenList(CrawlList::OK).at(1), m_window->hiddenList(CrawlList::Urls).at(0));

    // The overall bar ends full, with text n/n; for 5 resources, for example, 5/5.
    EXPECT_EQ(m_window->allProcess()->Max(), n);
    EXPECT_EQ(m_window->allProcess()->Value(), n);
    EXPECT_EQ(m_window->allProcess()->Text(), QStringLiteral("%1/%1").arg(n));
    EXPECT_EQ(m_window->partProcess()->Value(), 0);
    EXPECT_EQ(m_window->partProcess()->Text(), QString());
    EXPECT_EQ(m_window->labMessage()->text(), QStringLiteral("状态栏: 下载任务已全部完成."));
    EXPECT_TRUE(m_window->cmbStart(0)->Enabled());
    EXPECT_FALSE(m_window->cmbStart(1)->Enabled());

    // Counts the .rar packages in the save folder and all its subfolders: one per resource.
    int packages = 0;
    for (QDirIterator it(m_save.path(), {QStringLiteral("*.rar")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++packages;
    EXPECT_EQ(packages, n);
    // Selections are shown at the window's next turn: after it, the last resource and the last
    // log line are the current lines, as the user sees them once the crawl has ended.
    QCoreApplication::processEvents();
    // Only after the processEvents call above are the last resource and the last log line current.
    EXPECT_EQ(list(CrawlList::Urls)->currentRow(), n - 1);
    EXPECT_EQ(list(CrawlList::OK)->currentRow(), 2 * n - 1);
    EXPECT_TRUE(m_window->grab().toImage().save(screenshotPath(QStringLiteral("formain-after-crawl.png"))));
}

TEST_F(ForMainTest, StopDuringADownloadThenStartAgain)
{
    // Stop while the third resource's package arrives.
    bool stopped = false;
    // The window is the connection's context. The Stop click is made from inside the Progress
    // slot, within the crawl's own loop, while index 2 (shown as No.3) is downloading.
    QObject::connect(&m_window->crawler()->wd(), &net::WininetDown::Progress, m_window.get(), [&] {
        if (!stopped && m_window->crawler()->CurrentIndex() == 2) {
            stopped = true;
            click(m_window->cmbStart(1));
        }
    });
    crawl(QStringLiteral("VB"), saveFolder());
    ASSERT_TRUE(stopped);
    EXPECT_EQ(m_window->labMessage()->text(), QStringLiteral("状态栏: No.3 下载被中止..."));
    EXPECT_TRUE(m_window->cmbStart(0)->Enabled());
    EXPECT_FALSE(m_window->cmbStart(1)->Enabled());
    // Two success lines for each of the first two resources, and a single failure line for the
    // package that was cut off.
    EXPECT_EQ(lines(CrawlList::OK).size(), 4);
    ASSERT_EQ(lines(CrawlList::NG).size(), 1); // the interrupted package; no image after it
    EXPECT_TRUE(lines(CrawlList::NG).front().endsWith(QStringLiteral("资源下载失败!")));
    EXPECT_FALSE(m_window->crawler()->isBusy());

    // Start after Stop begins afresh and runs to its end.
    stopped = true;
    crawl(QStringLiteral("VB"), saveFolder());
    EXPECT_EQ(m_window->labMessage()->text(), QStringLiteral("状态栏: 下载任务已全部完成."));
    EXPECT_EQ(lines(CrawlList::OK).size(), 2 * int(site().resources("VB").size()));
    EXPECT_TRUE(lines(CrawlList::NG).isEmpty());
}

TEST_F(ForMainTest, ClosingTheWindowDuringACrawlEndsIt)
{
    bool closed = false;
    // The window is closed at the very first Progress signal, so at most one line can have been
    // logged.
    QObject::connect(&m_window->crawler()->wd(), &net::WininetDown::Progress, m_window.get(), [&] {
        if (!closed) {
            closed = true;
            m_window->close();
        }
    });
    crawl(QStringLiteral("VB"), saveFolder());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(m_window->crawler()->isBusy());
    EXPECT_EQ(m_window->crawler()->lastOutcome(), crawl::Crawler::Outcome::Stopped);
    EXPECT_LE(lines(CrawlList::OK).size() + lines(CrawlList::NG).size(), 1);
}

TEST_F(ForMainTest, TransferEventsShowInTheStatusLineAndTheFileBar)
{
    net::WininetDown &wd = m_window->crawler()->wd();
    // Codes 1 to 6 have texts of their own; 0 and 9 both show the same fallback text. No.1 appears
    // because no crawl has moved past the first index.
    const std::vector<std::pair<int, const char16_t *>> statuses = {
        {1, u"开始会话..."}, {2, u"连接服务器..."}, {3, u"发送请求..."}, {4, u"请求成功..."},
        {5, u"开始接收数据..."}, {6, u"下载结束..."}, {0, u"未知状态..."}, {9, u"未知状态..."}};
    for (const auto &[code, text] : statuses) {
        emit wd.Status(code);
        EXPECT_EQ(m_window->labMessage()->text(), QStringLiteral("状态栏: No.1 ") + QString::fromUtf16(text)) << code;
    }
    // Error codes 1 to 7 have their own texts, and 42 shows the same text as 7.
    const std::vector<std::pair<int, const char16_t *>> errors = {
        {1, u"会话失败..."}, {2, u"连接服务器失败..."}, {3, u"发送请求失败..."}, {4, u"下载被中止..."},
        {5, u"文件已经存在..."}, {6, u"创建目录出错..."}, {7, u"打开文件时出错..."}, {42, u"打开文件时出错..."}};
    for (const auto &[code, text] : errors) {
        emit wd.Error(code);
        EXPECT_EQ(m_window->labMessage()->text(), QStringLiteral("状态栏: No.1 ") + QString::fromUtf16(text)) << code;
    }

    // Worked cases: 1024 of 2048 bytes gives 50 and 1.00 KB/2.00 KB; 1500 of 1000 gives 100, with
    // 1500/1024 shown as 1.46 KB while 1000 stays in bytes; a zero size gives 0 with nothing
    // received and 100 with 300 bytes received.
    struct Report { double size, received, speed; int value; const char *text; };
    for (const Report &r : {Report{2048, 1024, 512, 50, "1.00 KB/2.00 KB(512 bytes/S)"},
                            Report{1000, 1500, 0, 100, "1.46 KB/1000 bytes(0 bytes/S)"},
                            Report{0, 0, 0, 0, "0 bytes/0 bytes(0 bytes/S)"},
                            Report{0, 300, 300, 100, "300 bytes/0 bytes(300 bytes/S)"}}) {
        emit wd.Progress(r.size, r.received, r.speed);
        EXPECT_EQ(m_window->partProcess()->Value(), r.value) << r.text;
        EXPECT_EQ(m_window->partProcess()->Text(), QString::fromUtf8(r.text));
    }
}

TEST_F(ForMainTest, ListTooltipsShowTheAddressUnderThePointer)
{
    const QList<CrawlList> lists{CrawlList::Urls, CrawlList::OK, CrawlList::NG};
    // Each list gets addresses of its own, all filled first: a tooltip read from another list's
    // addresses shows.
    const auto address = [](CrawlList l, char line) {
        // The list's number is part of the address, so each list's addresses differ and a tooltip
        // taken from the wrong list would show.
        return QStringLiteral("http://site/%1/%2.html").arg(int(l)).arg(QLatin1Char(line));
    };
    for (const CrawlList l : lists) {
        QListWidget *visible = list(l);
        // Over an empty list the tooltip stays the list's general hint.
        mouseMove(visible->viewport(), QPoint(5, 5));
        EXPECT_EQ(visible->toolTip(), QStringLiteral("你可以通过双击列表来手动打开网址")); // empty list
    }
    for (const CrawlList l : lists) {
        m_window->appendPair(l, QStringLiteral("第一行"), address(l, 'a'));
        m_window->appendPair(l, QStringLiteral("第二行"), address(l, 'b'));
    }
    for (const CrawlList l : lists) {
        QListWidget *visible = list(l);
        mouseMove(visible->viewport(), visible->visualItemRect(visible->item(1)).center());
        EXPECT_EQ(visible->toolTip(), address(l, 'b'));
        mouseMove(visible->viewport(), visible->visualItemRect(visible->item(0)).center());
        EXPECT_EQ(visible->toolTip(), address(l, 'a'));
        // Below the last line no item is hit, and the general hint comes back.
        mouseMove(visible->viewport(), QPoint(5, visible->viewport()->height() - 2)); // below the lines
        EXPECT_EQ(visible->toolTip(), QStringLiteral("你可以通过双击列表来手动打开网址"));
    }
}

TEST_F(ForMainTest, DoubleClickOpensTheLinesPageInTheModalBrowserWindow)
{
    // Each list holds a different resource's page: a double click opens its own list's page.
    const QList<CrawlList> lists{CrawlList::Urls, CrawlList::OK, CrawlList::NG};
    // The three lists get the pages of the first three VB resources, one each.
    QStringList pages;
    for (int i = 0; i < lists.size(); ++i) {
        pages << root() + QString::fromStdString(site().resources("VB").at(size_t(i)).pagePath);
        m_window->appendPair(lists[i], QStringLiteral("[10:00:00]x 资源下载成功!"), pages.last());
    }
    for (int i = 0; i < lists.size(); ++i) {
        const demosite::ResourceInfo &resource = site().resources("VB").at(size_t(i));
        QListWidget *visible = list(lists[i]);
        const QPoint at = visible->visualItemRect(visible->item(0)).center();
        const QPointF global = visible->viewport()->mapToGlobal(QPointF(at));
        // A press and release come first, as from a real mouse, so the line is selected before the
        // double click arrives.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(visible->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(visible->viewport(), &release);

        QString caption;
        QString shown;
        bool modal = false;
        QTimer poll;
        poll.setInterval(10);
        QElapsedTimer waited;
        waited.start();
        // Sending the double click blocks in the browser's modal loop, so this timer polls from
        // inside it; waited caps the wait for the new page at 10 s.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            app::ForWebs *browser = m_window->browserWindow();
            if (!browser || !browser->isVisible())
                return;
            // The window is reused and loads off its thread: until the new page has come it
            // still shows the previous line's.
            if (browser->WebBrowser1().Document().url() != pages.at(i) && waited.elapsed() < 10000)
                return;
            // Modal means the browser is the active modal widget and a child of the main window.
            modal = QApplication::activeModalWidget() == browser && browser->parentWidget() == m_window.get();
            caption = browser->windowTitle();
            shown = browser->WebBrowser1().Document().url();
            // Closing the browser ends its modal loop, and the sendEvent below returns.
            browser->close();
        });
        poll.start();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(visible->viewport(), &dbl);
        poll.stop();

        EXPECT_TRUE(modal) << i;
        EXPECT_TRUE(caption.startsWith(QString::fromStdString(resource.title))) << caption.toStdString();
        EXPECT_EQ(shown, pages.at(i));
    }
}

TEST_F(ForMainTest, TheSaveButtonKeepsTheShownPathWhenThePickerIsCancelled)
{
    QString answer;
    QString started;
    // The hook takes the place of BrowseForFolder: it checks the owner, records the start text and
    // returns answer; an empty answer stands for Cancel.
    m_window->setFolderPicker([&](QWidget *owner, const QString &start) {
        EXPECT_EQ(owner, m_window.get());
        started = start;
        return answer;
    });
    m_window->savePath()->setText(QStringLiteral("/typed/by/hand"));
    answer = QString();
    click(m_window->cmbSave());
    EXPECT_EQ(started, QStringLiteral("/typed/by/hand")); // the picker opens where the field points
    EXPECT_EQ(m_window->savePath()->Text(), QStringLiteral("/typed/by/hand"));
    answer = QStringLiteral("/home/u/下载/");
    click(m_window->cmbSave());
    EXPECT_EQ(m_window->savePath()->Text(), QStringLiteral("/home/u/下载/"));
}

TEST_F(ForMainTest, ASecondCopyShowsNoWindow)
{
    // A second mod with the same key as the running one: load refuses through the system message
    // hook, shows no window and never reaches the step that creates the crawler.
    app::ModMain secondMod(m_factory, m_key);
    QStringList refusal;
    secondMod.setSystemMessageHook([&](const QString &text, const QString &title) { refusal << text << title; });
    app::ForMain second(secondMod, m_factory, root());
    EXPECT_FALSE(second.load());
    EXPECT_EQ(refusal, QStringList({QStringLiteral("软件已在运行..."), QStringLiteral("提示")}));
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(second.crawler(), nullptr); // no later load step ran
}

} // namespace

// A drawn control shows a surface of ratio x its size; at a ratio of 2 or more its caption's
// soft edges have their own device pixels (an enlarged 1x surface would be all 2x2 blocks).
TEST_F(ForMainTest, DrawnControlsFollowTheScreensPixelRatio)
{
    // The window's device pixel ratio, which is 1.5 or 2 when run under QT_SCALE_FACTOR.
    const qreal ratio = m_window->devicePixelRatioF();
    m_window->allProcess()->setText(QStringLiteral("已下载 42%"));
    m_window->allProcess()->setValue(42);
    const std::vector<std::pair<const char *, QWidget *>> controls = {
        {"frame", m_window->frame()},
        {"cmbStart(0)", m_window->cmbStart(0)},
        {"cmbSave", m_window->control(QStringLiteral("cmbSave"))},
        {"allProcess", m_window->allProcess()},
        {"ComSort's arrow", m_window->ComSort()->JImgCbo()},
    };
    for (const auto &[name, widget] : controls) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(widget);
        const QImage shot = widget->grab().toImage();
        // A widget of 100 by 30 pixels at a ratio of 1.5 must give a grab of 150 by 45.
        EXPECT_EQ(shot.size(), (QSizeF(widget->size()) * ratio).toSize());
        if (ratio < 2)
            continue;
        int uneven = 0;
        // Walks the image in 2x2 blocks and counts those whose four pixels are not all alike; more
        // than 10 such blocks means real detail at device resolution.
        for (int y = 0; y + 1 < shot.height(); y += 2) {
            for (int x = 0; x + 1 < shot.width(); x += 2) {
                const QRgb p = shot.pixel(x, y);
                uneven += p != shot.pixel(x + 1, y) || p != shot.pixel(x, y + 1) || p != shot.pixel(x + 1, y + 1);
            }
        }
        EXPECT_GT(uneven, 10);
    }
    EXPECT_TRUE(m_window->grab().toImage().save(screenshotPath(QStringLiteral("formain-drawn-controls.png"))));
}

// The window at scale factors 1.5 and 2, each in a program of its own (the factor is read at
// start): the drawn controls follow the ratio, and the screenshots go to app-scale<f>.
TEST_F(ForMainTest, DrawnControlsAtEveryScale)
{
    // A child already running scaled skips this test so it does not start children of its own.
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "run by the unscaled program";
    for (const char *scale : {"1.5", "2"}) {
        SCOPED_TRACE(scale);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        // Runs this same test program with a filter naming three tests, so only those run at the
        // given scale.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ForMainTest.DrawnControlsFollowTheScreensPixelRatio:"
                                    "ForMainTest.AfterLoad:ForMainTest.AWholeCategoryThroughTheWindow")});
        // Waits at most 120000 ms, two minutes, for the child to end.
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        // The child, being scaled, saves its screenshots to the app-scale<f> folder checked here.
        EXPECT_TRUE(QFile::exists(testsupport::buildDir() + QStringLiteral("/screenshots/app-scale")
                                  + QString::fromLatin1(scale) + QStringLiteral("/formain-drawn-controls.png")));
    }
}
