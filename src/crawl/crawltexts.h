#pragma once

#include "net/bounds.h"

#include <QString>
#include <QTime>

// The texts the crawl shows: status line, messages, log lines, progress texts and file names.
// Plain functions so that both front ends and the tests share one wording.
namespace crawl {

// Status line of the phases and of the crawl's end.
inline constexpr char16_t kStatusPrefix[] = u"状态栏: ";
QString phaseCategoriesText(); // 状态栏: 正在获取网站资源类别...
QString phaseTotalText();      // 状态栏: 正在获取资源总数...
QString phaseFoldersText();    // 状态栏: 正在创建类别文件夹...
QString phaseListText();       // 状态栏: 正在获取资源网址清单...
QString phaseDownloadText();   // 状态栏: 正在下载资源...
QString cancelledText();       // 状态栏: 下载任务取消.
QString finishedText();        // 状态栏: 下载任务已全部完成.

// The listing walk ended early: this many listing pages in a row failed to load or added no
// new resource.
QString walkEndedText(int pages);
// The category page links more sub-categories than are taken; only the first kept are used.
QString subCategoriesCappedText(int kept);
// A crawl that collected no resource ends with this status instead of finishedText(): why
// nothing was found, one of the reasons below.
QString nothingFoundText(const QString &reason);
QString categoryPageFailedReason(const QString &why); // the category page could not be loaded
QString noTotalReason();                               // the category page announces no total
QString badTotalReason(const QString &total);          // the total is negative or not a number
QString noResourceLinksReason();                       // the listing pages link no resource

// Start refuses a save folder that another run is using, or that cannot be locked.
QString saveFolderBusyMessage(const QString &folder);
QString saveFolderLockFailedMessage(const QString &folder, const QString &why);

// Validation messages of Start, shown in a message box titled messageTitle().
QString emptySaveFolderMessage(); // 下载地址不能为空!
QString emptyCategoryMessage();   // 请选择下载类别!
QString messageTitle();           // 错误提示

// Tooltip of a result list when the pointer is over no line.
QString defaultListTooltip();

// Result texts of the log lines.
QString packageOkText();
QString packageFailedText();
QString imageOkText();
QString imageFailedText();

// Text of a transfer status code (1 to 6) or error code (1 to 7); unknown codes get a
// fallback text, never an empty one.
QString statusText(int lStatus);
QString errorText(int lErrorCode);

// Which bound ended a page load or a transfer, for the status line; empty for None.
QString boundText(net::Bound bound);

// "状态栏: No." + (currentIndex + 1) + " " + text.
QString transferStatusLine(int currentIndex, const QString &text);

// Current-file bar value for a progress report: received / (size / 100), clamped to 0..100
// and rounded half to even. A size of 0 gives 0 before data arrives and 100 after.
int progressPercent(double dbFileSize, double dbFinished);

// "received/size(speed/S)", each number as a short size text.
QString progressText(double dbFileSize, double dbFinished, double dbSpeed);
// The file bar's text while several transfers run at once: "3 active, 120/3010 files, 2.76 MB/S".
QString jobsProgressText(int active, qint64 filesDone, qint64 filesTotal, double bytesPerSecond);

// Overall bar text: "n/N".
QString overallText(qint64 n, qint64 max);

// Site text made safe to print on a terminal: every control character (C0, DEL, C1) and the
// Unicode line and paragraph separators become U+FFFD, so a text never moves the cursor,
// sends a terminal command or spans lines.
QString terminalSafe(const QString &text);

// Result text of a retry's log line: why the try failed (why: its error or bound text, status:
// the HTTP status when an answer came, else 0), the wait in seconds and the retry's number of
// retries: "下载失败 (连接服务器失败... HTTP 503), 1.5 秒后重试 (1/3)".
QString retryText(const QString &why, int status, int delayMs, int attempt, int retries);

// Why a resource failed without a transfer: its page has no package address, or an image
// marker without an address.
QString noPackageAddressText();
QString noImageAddressText();
// Notes of the download archive: how many resources it let the run skip, why it cannot be
// used, how many temporary files of a killed run it removed.
QString skippedText(qint64 count);
QString archiveFailedText(const QString &why);
QString partsRemovedText(int count);

// "[HH:MM:SS]" + name + " " + result (no blank after "]").
QString logLine(const QTime &time, const QString &name, const QString &result);

// Replaces every character of the file-name set (* [ \ / : * ? " < | > ] * 、 ，) by "_"
// in name itself and returns the result.
QString ValidFileName(QString &name);

// True when name contains none of \ / : * ? " < | >.
bool IsValidFileName(const QString &name);

} // namespace crawl
