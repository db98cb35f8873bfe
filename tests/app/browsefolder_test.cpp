/*
 * Tests the folder picker. A parameterised suite checks that withTrailingSeparator leaves the
 * root, a path already ending in a slash and empty text as they are, and adds one slash to any
 * other path. The dialog tests drive the real QFileDialog through whenDialogShows, which polls for
 * the modal dialog and acts on it once it is up, because BrowseForFolder blocks inside the
 * dialog's own event loop. Together they check the title, the folder-only mode, the single
 * trailing separator, the starting folder chosen by nearestExistingFolder, and that cancelling
 * gives empty text.
 */
#include "app/browsefolder.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// One row of the parameter table: name becomes the gtest case name, picked is the folder the user
// chose, and expected is what withTrailingSeparator must return for it.
struct SeparatorCase
{
    const char *name;
    const char *picked;
    const char *expected;
};

// gtest calls this to show a parameter in failure output, so a failing row prints as its quoted
// picked path instead of raw struct bytes.
void PrintTo(const SeparatorCase &c, std::ostream *os)
{
    *os << '"' << c.picked << '"';
}

class TrailingSeparator : public ::testing::TestWithParam<SeparatorCase>
{
};

TEST_P(TrailingSeparator, PickedFolderEndsInOneSeparator)
{
    EXPECT_EQ(app::withTrailingSeparator(QString::fromUtf8(GetParam().picked)),
              QString::fromUtf8(GetParam().expected));
}

// The name generator hands back each row's name, so the cases run as
// Paths/TrailingSeparator.PickedFolderEndsInOneSeparator/Root and so on; gtest needs these names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Paths, TrailingSeparator,
                         ::testing::Values(SeparatorCase{"Root", "/", "/"},                        // stays as it is
                                           SeparatorCase{"Folder", "/home/u/下载", "/home/u/下载/"}, // gains one
                                           SeparatorCase{"EndsInOne", "/home/u/Java/", "/home/u/Java/"}, // never two
                                           SeparatorCase{"Cancel", "", ""}),                        // stays empty
                         [](const ::testing::TestParamInfo<SeparatorCase> &info) { return info.param.name; });

// Runs action on the folder dialog once it is up.
void whenDialogShows(std::function<void(QFileDialog *)> action)
{
    // The timer is on the heap and has no parent because it must outlive this function: the dialog
    // only appears after the caller has entered the blocking call. It frees itself with
    // deleteLater once it has found the dialog.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Every 10 ms the tick looks at the active modal widget; until that is a QFileDialog the
        // tick does nothing and the timer keeps running.
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Stopped before action runs, so no further tick can fire the action a second time
            // while the dialog is being accepted or rejected.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        }
    });
    timer->start();
}

TEST(BrowseForFolder, PickingAFolderReturnsItWithASeparator)
{
    // The XXXXXX part is replaced by random characters, and the folder is removed when dir goes
    // out of scope.
    QTemporaryDir dir(testsupport::buildDir() + QStringLiteral("/pick-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QString title;
    bool foldersOnly = false;
    whenDialogShows([&](QFileDialog *dialog) {
        title = dialog->windowTitle();
        foldersOnly = dialog->fileMode() == QFileDialog::Directory;
        // The test expects that accepting with no entry selected returns this current directory as
        // the choice.
        dialog->setDirectory(dir.path());
        static_cast<QDialog *>(dialog)->accept();
    });
    // This call blocks in the dialog's event loop, and the polling timer set up above runs inside
    // that loop.
    const QString picked = app::BrowseForFolder(nullptr);
    EXPECT_EQ(title, QStringLiteral("选择保存目录"));
    EXPECT_TRUE(foldersOnly);
    EXPECT_TRUE(picked.endsWith(QLatin1Char('/'))) << picked.toStdString();
    EXPECT_FALSE(picked.endsWith(QStringLiteral("//")));
    // Both sides are compared as canonical paths, which also drops the trailing slash the lines
    // above check for.
    EXPECT_EQ(QDir(picked).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST(BrowseForFolder, OpensAtTheSaveFolderOrItsNearestExistingParent)
{
    QTemporaryDir dir(testsupport::buildDir() + QStringLiteral("/pick-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // The expected folders are built from the canonical base, so they match results in which links
    // in the temporary path are resolved.
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/a/b")));
    QFile file(base + QStringLiteral("/a/plain"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Each field is the save-path text and opens is where the picker should start. A trailing
    // slash is dropped, missing folders walk up to the nearest existing one (a/missing/deeper/
    // opens a), a file opens its folder, and relative or empty text falls back to the home folder.
    const struct
    {
        QString field;
        QString opens;
    } cases[] = {
        {base + QStringLiteral("/a/b/"), base + QStringLiteral("/a/b")},
        {base + QStringLiteral("/a/b"), base + QStringLiteral("/a/b")},
        {base + QStringLiteral("/a/missing/deeper/"), base + QStringLiteral("/a")},
        {base + QStringLiteral("/a/plain"), base + QStringLiteral("/a")}, // a file, not a folder
        {QStringLiteral("relative/folder/"), QDir::homePath()},
        {QString(), QDir::homePath()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(app::nearestExistingFolder(c.field), c.opens) << c.field.toStdString();

    QString opened;
    whenDialogShows([&](QFileDialog *dialog) {
        opened = dialog->directory().absolutePath();
        dialog->reject();
    });
    // The start folder does not exist here, so the dialog must open at its existing parent a; the
    // action records the directory and rejects.
    app::BrowseForFolder(nullptr, base + QStringLiteral("/a/missing/"));
    EXPECT_EQ(opened, base + QStringLiteral("/a"));
}

TEST(BrowseForFolder, CancelReturnsEmptyText)
{
    // QString compares null and empty text as equal, so this accepts either form of empty from a
    // cancelled dialog.
    whenDialogShows([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(app::BrowseForFolder(nullptr), QString());
}

} // namespace
