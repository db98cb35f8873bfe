/*
 * Checks StdFont's change notification, its conversion to and from QFont, and cloning. FontChanged
 * fires once for each attribute that actually changes, carrying the attribute's name.
 */
#include "support/testsupport.h"
#include "ui/form/stdfont.h"

#include <gtest/gtest.h>

using namespace form;

TEST(StdFontTest, ChangesNotifyOncePerAttributeAndConvert)
{
    FontRef font = StdFont::create();
    QStringList changes;
    QObject::connect(font.data(), &StdFont::FontChanged, [&](const QString &name) { changes << name; });
    font->setName(QStringLiteral("Tahoma"));
    // Setting the same name again emits nothing, so Name is reported once.
    font->setName(QStringLiteral("Tahoma"));
    font->setSize(10);
    font->setBold(true);
    font->setItalic(true);
    EXPECT_EQ(changes, QStringList({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Bold"),
                                    QStringLiteral("Italic")}));
    // Setting Bold gives a weight of 700.
    EXPECT_EQ(font->Weight(), 700);

    const QFont q = font->toQFont();
    EXPECT_EQ(q.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(q.pointSizeF(), 10);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());

    FontRef copy = font->clone();
    copy->setBold(false);
    EXPECT_TRUE(font->Bold()); // a clone is a separate object
    // A StdFont built from a QFont takes its family and boldness.
    StdFont fromQt(q);
    EXPECT_EQ(fromQt.Name(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(fromQt.Bold());
}
