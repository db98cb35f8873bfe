#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace frame {

// The skinned frame's error log: a failure is shown to the user in a message box (stop icon)
// and appended as one record to "ErrorLog.txt".
//
// The file lies in the program's folder when that folder is writable, else in the user's
// application data folder; setFolder() puts it elsewhere (tests). The box is shown through a
// replaceable function, so a caller (or a test) decides how a modal box is shown. Writing the
// record never fails loudly: a file that cannot be opened is skipped.
class ErrorLog
{
public:
    // Shows a message box: title, text, and whether it is an error (stop icon) or a warning.
    using BoxFunction = std::function<void(const QString &title, const QString &text, bool error)>;

    ErrorLog();

    void setBoxFunction(BoxFunction box);
    const BoxFunction &boxFunction() const { return m_box; }
    void setFolder(const QString &folder) { m_folder = folder; }
    QString filePath() const;

    // Shows (when asked) and records one failure.
    void log(int number, const QString &description, const QString &module, const QString &function,
             bool show = true);

    // "Error occured: " number, then the description, module and function lines that are not empty.
    static QString messageText(int number, const QString &description, const QString &module,
                               const QString &function);
    // The application's title followed by " - ERROR".
    static QString messageTitle();
    // One comma-separated line (without its line end): #date time#, number, then description,
    // module, function, "title vX.Y.Z", user and computer name, texts in double quotes.
    static QString record(const QDateTime &when, int number, const QString &description, const QString &module,
                          const QString &function);
    // Shows a QMessageBox.
    static void showBox(const QString &title, const QString &text, bool error);

private:
    BoxFunction m_box;
    QString m_folder;
};

} // namespace frame
