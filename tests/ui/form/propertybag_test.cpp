/*
 * Tests PropertyBag, the ordered name and value store that controls write their properties into.
 * It covers lookup regardless of case, reads that fall back to a given default, and writes that
 * drop values equal to their default. It also covers colours given in signed or unsigned form, and
 * conversion to and from JSON as an ordered array or a plain object.
 */
#include "support/testsupport.h"
#include "ui/form/propertybag.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace form;

TEST(PropertyBagTest, NamesMatchWithoutCaseAndReadsFallBackToDefaults)
{
    PropertyBag bag;
    // The third argument is the default; a value equal to it would not be stored.
    bag.writeProperty(QStringLiteral("pictureSize"), 2, 0);
    bag.writeProperty(QStringLiteral("UseMaskCOlor"), true, false);
    EXPECT_EQ(bag.readInt(QStringLiteral("PictureSize"), 0), 2);
    EXPECT_TRUE(bag.readBool(QStringLiteral("usemaskcolor"), false));
    EXPECT_EQ(bag.readInt(QStringLiteral("Missing"), 7), 7);
    EXPECT_EQ(bag.readString(QStringLiteral("Missing"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(bag.names(), QStringList({QStringLiteral("pictureSize"), QStringLiteral("UseMaskCOlor")}));

    // A rewrite keeps the entry's place; a value that cannot be converted gives the default.
    bag.writeProperty(QStringLiteral("Caption"), QStringLiteral("abc"), QString());
    // A rewrite under other casing keeps the first place and takes the new spelling.
    bag.writeProperty(QStringLiteral("PICTURESIZE"), 3, 0);
    EXPECT_EQ(bag.names().first(), QStringLiteral("PICTURESIZE"));
    bool ok = true;
    // Caption holds abc, which is no integer, so the default comes back and ok turns false.
    EXPECT_EQ(bag.readInt(QStringLiteral("Caption"), 5, &ok), 5);
    EXPECT_FALSE(ok);
}

TEST(PropertyBagTest, ValuesEqualToTheDefaultAreNotWritten)
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("Max"), 100, 100);
    // The double 0.0 equals the integer default 0.
    bag.writeProperty(QStringLiteral("Min"), 0.0, 0);        // numbers compare by value
    bag.writeColour(QStringLiteral("CustomBackColor"), gdi::SysButtonFace, gdi::SysButtonFace);
    bag.writeProperty(QStringLiteral("Text"), QString(), QString());
    EXPECT_TRUE(bag.isEmpty());

    bag.writeProperty(QStringLiteral("Value"), 20, 50);
    bag.writeProperty(QStringLiteral("Value"), 50, 50); // back to the default drops the entry
    EXPECT_FALSE(bag.contains(QStringLiteral("Value")));
}

TEST(PropertyBagTest, ColoursAcceptSignedAndUnsignedValues)
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("A"), QVariant::fromValue<qint64>(-2147483633)); // 0x8000000F as a signed long
    bag.writeColour(QStringLiteral("B"), 0x80000005u, 0);
    bag.writeProperty(QStringLiteral("C"), QStringLiteral("red"));
    // The negative value is read as its unsigned 32-bit pattern 0x8000000F, which is the system
    // button face.
    EXPECT_EQ(bag.readColour(QStringLiteral("A"), 0), gdi::SysButtonFace);
    EXPECT_EQ(bag.readColour(QStringLiteral("B"), 0), gdi::SysWindow);
    bool ok = true;
    // A string such as red is not read as a colour: the default comes back and ok is false.
    EXPECT_EQ(bag.readColour(QStringLiteral("C"), 0x123u, &ok), 0x123u);
    EXPECT_FALSE(ok);
}

TEST(PropertyBagTest, JsonRoundTripKeepsOrderTypesFontsAndPictures)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.5);
    font.setBold(true);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));

    PropertyBag bag;
    bag.writeProperty(QStringLiteral("Zeta"), 1);
    bag.writeProperty(QStringLiteral("Alpha"), QStringLiteral("开始下载"));
    bag.writeProperty(QStringLiteral("Ratio"), 0.25);
    bag.writeProperty(QStringLiteral("On"), false);
    bag.writeColour(QStringLiteral("Back"), 0x8000000Fu, 0);
    bag.writeProperty(QStringLiteral("Font"), font);
    bag.writeProperty(QStringLiteral("Picture"), picture);

    // The array form of toJson keeps entry order through the text and back.
    const QByteArray text = QJsonDocument(bag.toJson().toArray()).toJson();
    QString error;
    const PropertyBag back = PropertyBag::fromJson(QJsonDocument::fromJson(text).array(), QString(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Names return in written order, Zeta before Alpha, not sorted.
    EXPECT_EQ(back.names(), bag.names());
    EXPECT_EQ(back.readInt(QStringLiteral("zeta"), 0), 1);
    EXPECT_EQ(back.readString(QStringLiteral("Alpha"), QString()), QStringLiteral("开始下载"));
    EXPECT_EQ(back.readDouble(QStringLiteral("Ratio"), 0), 0.25);
    EXPECT_FALSE(back.readBool(QStringLiteral("On"), true));
    EXPECT_EQ(back.readColour(QStringLiteral("Back"), 0), 0x8000000Fu);
    const QFont f = back.readFont(QStringLiteral("Font"), QFont());
    EXPECT_EQ(f.family(), QStringLiteral("宋体"));
    // The fractional point size 10.5 survives the round trip.
    EXPECT_EQ(f.pointSizeF(), 10.5);
    EXPECT_TRUE(f.bold());
    EXPECT_EQ(back.readPicture(QStringLiteral("Picture")).convertToFormat(QImage::Format_RGB32), picture);
}

TEST(PropertyBagTest, JsonObjectsAreAcceptedAndBadValuesNamed)
{
    const QByteArray json = R"({"ThemeColor": 0, "Icon": {"png": "not an image"}, "Caption": "x"})";
    QString error;
    // Icon's png value cannot be decoded as an image, so Icon is left out and named in the error
    // while the other keys still load.
    const PropertyBag bag = PropertyBag::fromJson(QJsonDocument::fromJson(json).object(), QString(), &error);
    EXPECT_EQ(bag.readInt(QStringLiteral("ThemeColor"), 6), 0);
    EXPECT_EQ(bag.readString(QStringLiteral("Caption"), QString()), QStringLiteral("x"));
    EXPECT_FALSE(bag.contains(QStringLiteral("Icon")));
    EXPECT_TRUE(error.contains(QStringLiteral("Icon")));
}
