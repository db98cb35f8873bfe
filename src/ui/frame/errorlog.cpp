/*
 * Reports a failure in two ways: it shows a message box through a replaceable function and appends
 * one comma-separated line to a log file. log() builds the box title and text with messageTitle
 * and messageText and shows them before anything is written. It then finds the file through
 * filePath, creates its folder and appends record() for the current time. A file that cannot be
 * opened ends the call silently, so logging never reports an error of its own.
 */
#include "ui/frame/errorlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QVersionNumber>

namespace frame {

namespace {

// A quote inside a field would end it early and shift every later field of the record.
QString quoted(const QString &s)
{
    QString t = s;
    // Each quote is doubled inside the field. For example, say "hi" is written as "say ""hi""", so
    // a reader can still find where the field ends.
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace

ErrorLog::ErrorLog()
    : m_box(&ErrorLog::showBox)
{
}

void ErrorLog::setBoxFunction(BoxFunction box)
{
    // An empty function falls back to showBox, so m_box is never empty when log() or a reporter
    // calls it.
    m_box = box ? std::move(box) : BoxFunction(&ErrorLog::showBox);
}

QString ErrorLog::filePath() const
{
    QString folder = m_folder;
    // A folder given through setFolder wins. Without one, the program's folder is used when it is
    // writable, else the AppDataLocation folder.
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        if (!QFileInfo(folder).isWritable())
            folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // The file name is fixed; only its folder varies.
    return QDir(folder).filePath(QStringLiteral("ErrorLog.txt"));
}

QString ErrorLog::messageText(int number, const QString &description, const QString &module, const QString &function)
{
    const QString crlf = QStringLiteral("\r\n");
    // Every line but the function line ends in CRLF, since the function line is last. For example,
    // messageText(5, "", "", "f") gives "Error occured: 5\r\nFunction: f".
    QString text = QStringLiteral("Error occured: ") + QString::number(number) + crlf;
    if (!description.isEmpty())
        text += QStringLiteral("Description: ") + description + crlf;
    if (!module.isEmpty())
        text += QStringLiteral("Module: ") + module + crlf;
    if (!function.isEmpty())
        text += QStringLiteral("Function: ") + function;
    return text;
}

QString ErrorLog::messageTitle()
{
    return applicationTitle() + QStringLiteral(" - ERROR");
}

QString ErrorLog::record(const QDateTime &when, int number, const QString &description, const QString &module,
                         const QString &function)
{
    // Parts missing from the version count as 0, so an application version of "2.1" is written as
    // 2.1.0.
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    const QString version = QString::number(v.majorVersion()) + QLatin1Char('.') + QString::number(v.minorVersion())
                            + QLatin1Char('.') + QString::number(v.microVersion());
    // The date is wrapped in '#' and the number is left bare. Every text field goes through
    // quoted, so commas inside it do not split the record.
    const QStringList fields{
        QLatin1Char('#') + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('#'),
        QString::number(number),
        quoted(description),
        quoted(module),
        quoted(function),
        quoted(applicationTitle() + QStringLiteral(" v") + version),
        quoted(qEnvironmentVariable("USER")),
        quoted(QSysInfo::machineHostName()),
    };
    // Fields are joined with bare commas; the caller adds the line end.
    return fields.join(QLatin1Char(','));
}

void ErrorLog::showBox(const QString &title, const QString &text, bool error)
{
    // The error flag only picks the icon: Critical for an error, Warning otherwise.
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Warning, title, text);
    // exec blocks until the user closes the box.
    box.exec();
}

void ErrorLog::log(int number, const QString &description, const QString &module, const QString &function, bool show)
{
    // The box comes first, so the record is written only after a modal box is dismissed.
    if (show)
        m_box(messageTitle(), messageText(number, description, module, function), true);
    const QString path = filePath();
    // mkpath creates a missing folder, for example an application data folder that is used for the
    // first time.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The file is opened in append and text mode; if that fails, the record is dropped without
    // notice.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write((record(QDateTime::currentDateTime(), number, description, module, function) + QLatin1Char('\n')).toUtf8());
}

} // namespace frame
