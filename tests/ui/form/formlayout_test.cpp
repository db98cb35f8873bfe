/*
 * Exercises the path from stored layout to live widgets: twip and pixel conversion, parsing a JSON
 * form layout into a flat list of controls, writing it back, rejecting broken input, and resolving
 * picture files against the layout file. It also covers creating widgets through a ControlFactory
 * and listing them through WidgetFormHost. The kLayout text is shared by the parser and factory
 * tests. Its nested controls come out in document order, each child naming its container, and its
 * unregistered Mystery type is the one the factory skips.
 */
#include "support/testsupport.h"
#include "ui/form/controlfactory.h"
#include "ui/form/formlayout.h"
#include "ui/form/twips.h"
#include "ui/form/widgetformhost.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

using namespace form;

namespace {

// Two top-level controls, the first holding two labels. Properties appear both as an object and as
// an ordered array of pairs, and the second label carries an index.
const QByteArray kLayout = R"({
  "name": "ForTest", "caption": "测试", "left": 1500, "top": 1500, "width": 6000, "height": 4500,
  "properties": {"BorderStyle": 0, "Moveable": true},
  "controls": [
    {"type": "qxForms", "name": "qxForms1", "left": 0, "top": 0, "width": 6000, "height": 4500,
     "properties": [["ThemeColor", 0], ["Style", 1]],
     "controls": [
       {"type": "Label", "name": "labMessage", "left": 150, "top": 600, "width": 3000, "height": 300,
        "properties": {"Caption": "状态栏"}},
       {"type": "Label", "name": "lab", "index": 1, "left": 15, "top": 30, "width": 45, "height": 60}
     ]},
    {"type": "Mystery", "name": "odd", "left": 0, "top": 0, "width": 10, "height": 10}
  ]
})";

} // namespace

TEST(TwipsTest, ConvertsWithRoundingHalfToEven)
{
    // The default converter uses 15 twips per pixel, so 1440 twips gives 96 pixels and 315 gives
    // 21.
    const Twips t; // 96 DPI
    EXPECT_EQ(t.pixelsX(1440), 96);
    EXPECT_EQ(t.pixelsY(315), 21);
    // 22.5 twips is 1.5 pixels and 37.5 is 2.5; both round to the even neighbour, 2.
    EXPECT_EQ(t.pixelsX(22.5), 2);  // 1.5 -> 2
    EXPECT_EQ(t.pixelsX(37.5), 2);  // 2.5 -> 2
    EXPECT_EQ(t.twipsX(7), 105);
    // 12 twips per pixel puts 1440 twips at 120 pixels.
    const Twips big(12, 12); // 120 DPI
    EXPECT_EQ(big.pixelsX(1440), 120);
    // With no screen the converter falls back to 15 twips per pixel.
    EXPECT_EQ(Twips::fromScreen(nullptr).twipsPerPixelX(), 15);
}

TEST(FormLayoutTest, ParsesNestedControlsInOrder)
{
    QString error;
    const auto layout = parseFormLayout(kLayout, QString(), &error);
    ASSERT_TRUE(layout) << error.toStdString();
    EXPECT_EQ(layout->name, QStringLiteral("ForTest"));
    EXPECT_EQ(layout->caption, QStringLiteral("测试"));
    EXPECT_EQ(layout->width, 6000);
    // Names are matched without regard to case, so borderstyle finds BorderStyle and the default 2
    // is not used.
    EXPECT_EQ(layout->properties.readInt(QStringLiteral("borderstyle"), 2), 0);
    // The frame and its two labels are flattened ahead of the top-level Mystery control.
    ASSERT_EQ(layout->controls.size(), 4);
    EXPECT_EQ(layout->controls[0].name, QStringLiteral("qxForms1"));
    // The array form keeps its pairs in the order given.
    EXPECT_EQ(layout->controls[0].properties.names(), QStringList({QStringLiteral("ThemeColor"), QStringLiteral("Style")}));
    EXPECT_EQ(layout->controls[1].container, QStringLiteral("qxForms1"));
    EXPECT_EQ(layout->controls[1].top, 600);
    EXPECT_EQ(layout->controls[2].index, 1);
    EXPECT_TRUE(layout->controls[3].container.isEmpty());
    // Lookup by control name also ignores case.
    ASSERT_NE(layout->control(QStringLiteral("LABMESSAGE")), nullptr);

    // Written flat and read back, the layout is the same.
    const auto again = parseFormLayout(formLayoutToJson(*layout), QString(), &error);
    ASSERT_TRUE(again) << error.toStdString();
    ASSERT_EQ(again->controls.size(), layout->controls.size());
    // After the round trip only names, containers and property names are compared.
    for (int i = 0; i < layout->controls.size(); ++i) {
        EXPECT_EQ(again->controls[i].name, layout->controls[i].name);
        EXPECT_EQ(again->controls[i].container, layout->controls[i].container);
        EXPECT_EQ(again->controls[i].properties.names(), layout->controls[i].properties.names());
    }
}

TEST(FormLayoutTest, RejectsBrokenFilesWithAReason)
{
    struct Case
    {
        QByteArray json;
        QString reason;
    };
    // An empty reason is contained in any message, so the first case only requires that some error
    // is reported. The fourth case shows that names clash regardless of case.
    const Case cases[] = {
        {"{ not json", QString()},
        {"[1, 2]", QStringLiteral("not a JSON object")},
        {R"({"controls": [{"type": "Label"}]})", QStringLiteral("lacks its type or name")},
        {R"({"controls": [{"type": "Label", "name": "a"}, {"type": "Label", "name": "A"}]})", QStringLiteral("twice")},
        {R"({"controls": [{"type": "Label", "name": "a", "container": "nowhere"}]})", QStringLiteral("unknown container")},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(parseFormLayout(c.json, QString(), &error)) << c.json.constData();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    QString error;
    // A missing file fails, and the message names the file.
    EXPECT_FALSE(loadFormLayout(QStringLiteral("/nonexistent/forms/x.json"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("x.json")));
}

TEST(FormLayoutTest, LoadsPicturesRelativeToTheFile)
{
    QTemporaryDir dir(testsupport::buildDir() + QStringLiteral("/formlayout-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(qRgb(200, 0, 0));
    ASSERT_TRUE(icon.save(dir.filePath(QStringLiteral("icon.png"))));
    QFile file(dir.filePath(QStringLiteral("form.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The Icon refers to icon.png by a relative path that must be resolved against the folder of
    // form.json.
    file.write(R"({"name": "F", "properties": {"Icon": {"file": "icon.png"}}})");
    file.close();
    QString error;
    const auto layout = loadFormLayout(file.fileName(), &error);
    ASSERT_TRUE(layout) << error.toStdString();
    // Both images are brought to RGB32 before comparing, so only the pixels matter.
    EXPECT_EQ(layout->properties.readPicture(QStringLiteral("Icon")).convertToFormat(QImage::Format_RGB32), icon);
}

TEST(ControlFactoryTest, CreatesRegisteredControlsInsideTheirContainers)
{
    const auto layout = parseFormLayout(kLayout, QString());
    ASSERT_TRUE(layout);
    QWidget form;
    WidgetFormHost host(&form);
    ControlFactory factory;
    // Registered type names match without regard to case: QXFORMS creates the layout's qxForms.
    factory.registerType(QStringLiteral("QXFORMS"), [](const ControlLayout &, QWidget *parent, FormHost *) {
        return new QWidget(parent);
    });
    factory.registerType(QStringLiteral("Label"), [](const ControlLayout &c, QWidget *parent, FormHost *) {
        // The caption falls back to the control's name when the layout has none.
        return new QLabel(c.properties.readString(QStringLiteral("Caption"), c.name), parent);
    });
    QStringList skipped;
    // A control with no registered type is listed in skipped while the rest are still created.
    const auto made = factory.createAll(*layout, &form, &host, &skipped);
    EXPECT_EQ(skipped, QStringList({QStringLiteral("odd")}));
    ASSERT_EQ(made.size(), 3);
    QWidget *frame = made.value(QStringLiteral("qxForms1"));
    auto *label = qobject_cast<QLabel *>(made.value(QStringLiteral("labMessage")));
    ASSERT_TRUE(frame && label);
    EXPECT_EQ(label->parentWidget(), frame);
    EXPECT_EQ(label->text(), QStringLiteral("状态栏"));
    // At 15 twips per pixel, 150, 600, 3000, 300 become 10, 40, 200, 20, placed relative to the
    // frame.
    EXPECT_EQ(label->geometry(), QRect(10, 40, 200, 20));
    // The indexed label is keyed as lab(1); its 15, 30, 45, 60 twips give 1, 2, 3, 4.
    EXPECT_EQ(made.value(QStringLiteral("lab(1)"))->geometry(), QRect(1, 2, 3, 4));

    // The host lists the controls with name, type, container and background.
    const QList<HostedControl> controls = host.controls();
    // Only the three created widgets are listed; the skipped control has none.
    ASSERT_EQ(controls.size(), 3);
    EXPECT_EQ(controls[0].typeName(), QStringLiteral("qxForms"));
    EXPECT_EQ(controls[1].name(), QStringLiteral("labMessage"));
    EXPECT_EQ(controls[1].containerName(), QStringLiteral("qxForms1"));
    EXPECT_TRUE(controls[0].containerName().isEmpty());
    controls[1].setBackColor(gdi::rgb(1, 2, 3));
    EXPECT_EQ(controls[1].backColor(), gdi::rgb(1, 2, 3));
}

namespace {

// A drawn control keeps its stored colour (system colours untranslated) in a Qt property.
class ColouredWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
public:
    using QWidget::QWidget;
    quint32 BackColor() const { return m_back; }
    void setBackColor(quint32 c) { m_back = c; }

private:
    // Starts at the system window colour, which the host must report before any write.
    quint32 m_back = gdi::SysWindow;
};

} // namespace

TEST(WidgetFormHostTest, ReportsTheFormAndItsControls)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Tarvo"));
    form.setGeometry(100, 50, 400, 300);
    // A child of the form, so the host lists it as a control.
    auto *drawn = new ColouredWidget(&form);
    drawn->setObjectName(QStringLiteral("savePath"));
    WidgetFormHost host(&form);
    EXPECT_EQ(host.caption(), QStringLiteral("Tarvo"));
    // Bounds are in twips: 100, 50, 400, 300 pixels at 15 twips per pixel give 1500, 750, 6000,
    // 4500.
    EXPECT_EQ(host.bounds(), QRect(1500, 750, 6000, 4500));
    // 1500, 1500, 3000, 1500 twips move the form to 100, 100, 200, 100 pixels.
    host.setBounds(QRect(1500, 1500, 3000, 1500));
    EXPECT_EQ(form.geometry(), QRect(100, 100, 200, 100));
    EXPECT_TRUE(host.icon().isNull());
    EXPECT_TRUE(host.userMode());
    // A plain QWidget form reports the system button face as its ambient background.
    EXPECT_EQ(host.ambientBackColor(), gdi::SysButtonFace);

    const QList<HostedControl> controls = host.controls();
    ASSERT_EQ(controls.size(), 1);
    EXPECT_EQ(controls[0].backColor(), gdi::SysWindow);
    // The write reaches the widget's own BackColor property.
    controls[0].setBackColor(gdi::rgb(9, 9, 9));
    EXPECT_EQ(drawn->BackColor(), gdi::rgb(9, 9, 9));

    host.propertyChanged(QStringLiteral("savePath"), QStringLiteral("Text"));
    EXPECT_EQ(host.changedProperties(), QStringList({QStringLiteral("savePath.Text")}));
    // A property written again and again (a bar's value for every chunk) is kept once, last.
    for (int i = 0; i < 1000; ++i) {
        host.propertyChanged(QStringLiteral("bar"), QStringLiteral("Value"));
        host.propertyChanged(QStringLiteral("savePath"), QStringLiteral("Text"));
    }
    // This last write of bar moves it behind savePath, so entries follow their latest change, and
    // the list holds two entries after more than a thousand writes of each.
    host.propertyChanged(QStringLiteral("bar"), QStringLiteral("Value"));
    EXPECT_EQ(host.changedProperties(), QStringList({QStringLiteral("savePath.Text"), QStringLiteral("bar.Value")}));

    // Deleting the widget removes it from the host's list, and the HostedControl copied earlier
    // can no longer reach it.
    delete drawn;
    EXPECT_TRUE(host.controls().isEmpty());
    EXPECT_FALSE(controls[0].backColor().has_value()); // a control that is gone reads as empty
}

#include "formlayout_test.moc"
