#include "ui/dialogs/formbuilder.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A window layout that cannot be read ends the program with the reason, not an empty window.
TEST(FormBuilderDeathTest, ABadLayoutEndsTheProgramWithItsReason)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir(testsupport::buildDir() + QStringLiteral("/formbuilder-XXXXXX"));
    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ \"name\": \"ForBad\", \"controls\": [");
    file.close();
    EXPECT_DEATH(dialogs::FormBuilder::load(bad), "cannot read the window layout .*bad\\.json");
    EXPECT_DEATH(dialogs::FormBuilder::load(dir.filePath(QStringLiteral("missing.json"))),
                 "cannot read the window layout .*missing\\.json");
    // The layouts the program ships are read.
    EXPECT_FALSE(dialogs::FormBuilder::load(QStringLiteral(":/forms/formsgx.json")).controls.isEmpty());
}

} // namespace
