/*
 * Builds every text the crawl shows from fixed wording, so both front ends and the tests share one
 * phrasing. Status-line texts go through prefixed, which puts kStatusPrefix in front of them,
 * while messages, reasons and log results are bare. transferStatusLine and progressText build
 * their result in one reserved buffer, since a transfer asks for them on every chunk it reports.
 * The file-name helpers at the end replace or detect characters that cannot stand in a file name.
 */
#include "crawl/crawltexts.h"

#include "net/wininetdowns.h"

#include <cmath>

namespace crawl {

namespace {
// Both arrays are zero-terminated UTF-16, and fromUtf16 without a length reads up to the
// terminator.
QString prefixed(const char16_t *text)
{
    return QString::fromUtf16(kStatusPrefix) + QString::fromUtf16(text);
}
} // namespace

QString phaseCategoriesText() { return prefixed(u"正在获取网站资源类别..."); }
QString phaseTotalText() { return prefixed(u"正在获取资源总数..."); }
QString phaseFoldersText() { return prefixed(u"正在创建类别文件夹..."); }
QString phaseListText() { return prefixed(u"正在获取资源网址清单..."); }
QString phaseDownloadText() { return prefixed(u"正在下载资源..."); }
QString cancelledText() { return prefixed(u"下载任务取消."); }
QString finishedText() { return prefixed(u"下载任务已全部完成."); }

QString walkEndedText(int pages)
{
    return prefixed(u"连续%1个列表页面无法加载或没有新资源, 停止获取资源网址清单.").arg(pages);
}

QString subCategoriesCappedText(int kept)
{
    return prefixed(u"资源类别过多, 只取前%1个.").arg(kept);
}

QString nothingFoundText(const QString &reason)
{
    return prefixed(u"没有找到任何资源: ") + reason;
}

QString categoryPageFailedReason(const QString &why)
{
    QString reason = QStringLiteral(u"类别页面无法加载");
    // An empty why gives the bare reason with no empty "()"; why "timeout" gives "类别页面无法加载
    // (timeout)".
    if (!why.isEmpty())
        reason += QStringLiteral(" (") + why + QLatin1Char(')');
    return reason;
}

QString noTotalReason() { return QStringLiteral(u"类别页面中没有资源总数"); }

QString badTotalReason(const QString &total)
{
    // A page may put anything between the marker and the next "<": show only its start.
    constexpr qsizetype kShown = 32;
    // A 40-character total shows its first 32 characters followed by "...", and one of 32 or fewer
    // is shown whole.
    return QStringLiteral(u"资源总数无效: ") + (total.size() > kShown ? total.left(kShown) + QStringLiteral("...") : total);
}

QString noResourceLinksReason() { return QStringLiteral(u"列表页面中没有资源链接"); }

QString saveFolderBusyMessage(const QString &folder)
{
    return QStringLiteral(u"保存目录正被另一个下载任务使用: ") + folder;
}

QString saveFolderLockFailedMessage(const QString &folder, const QString &why)
{
    return QStringLiteral(u"无法使用保存目录: ") + folder + QStringLiteral(" (") + why + QLatin1Char(')');
}

QString emptySaveFolderMessage() { return QStringLiteral(u"下载地址不能为空!"); }
QString emptyCategoryMessage() { return QStringLiteral(u"请选择下载类别!"); }
QString messageTitle() { return QStringLiteral(u"错误提示"); }
QString defaultListTooltip() { return QStringLiteral(u"你可以通过双击列表来手动打开网址"); }

QString packageOkText() { return QStringLiteral(u"资源下载成功!"); }
QString packageFailedText() { return QStringLiteral(u"资源下载失败!"); }
QString imageOkText() { return QStringLiteral(u"图片下载成功!"); }
QString imageFailedText() { return QStringLiteral(u"图片下载失败!"); }

QString statusText(int lStatus)
{
    // Any code outside 1 to 6, including 0 and negatives, takes the default, so the status line
    // never goes blank.
    switch (lStatus) {
    case 1: return QStringLiteral(u"开始会话...");
    case 2: return QStringLiteral(u"连接服务器...");
    case 3: return QStringLiteral(u"发送请求...");
    case 4: return QStringLiteral(u"请求成功...");
    case 5: return QStringLiteral(u"开始接收数据...");
    case 6: return QStringLiteral(u"下载结束...");
    default: return QStringLiteral(u"未知状态...");
    }
}

QString errorText(int lErrorCode)
{
    // Every code other than 1 to 6 takes the default, which is also the text for code 7.
    switch (lErrorCode) {
    case 1: return QStringLiteral(u"会话失败...");
    case 2: return QStringLiteral(u"连接服务器失败...");
    case 3: return QStringLiteral(u"发送请求失败...");
    case 4: return QStringLiteral(u"下载被中止...");
    case 5: return QStringLiteral(u"文件已经存在...");
    case 6: return QStringLiteral(u"创建目录出错...");
    default: return QStringLiteral(u"打开文件时出错...");
    }
}

QString noPackageAddressText() { return QStringLiteral(u"页面中没有资源下载地址"); }
QString noImageAddressText() { return QStringLiteral(u"页面中的图片没有地址"); }

QString skippedText(qint64 count)
{
    return QStringLiteral(u"已跳过 %1 个下载记录中已完成的资源").arg(count);
}

QString archiveFailedText(const QString &why)
{
    return QStringLiteral(u"下载记录无法使用, 全部重新下载: %1").arg(why);
}

QString partsRemovedText(int count)
{
    return QStringLiteral(u"已删除上次中断留下的 %1 个临时文件").arg(count);
}

QString retryText(const QString &why, int status, int delayMs, int attempt, int retries)
{
    QString reason = why;
    // Status 0 means no answer came, so no HTTP part is added.
    if (status != 0)
        reason += QStringLiteral(" HTTP ") + QString::number(status);
    // The two-argument arg fills %1 and %2 in one pass. The wait gets one decimal only when it is
    // not whole seconds, so 1500 ms gives "1.5" and 2000 ms gives "2".
    return QStringLiteral(u"下载失败 (%1), %2 秒后重试 (%3/%4)")
        .arg(reason, QString::number(delayMs / 1000.0, 'f', delayMs % 1000 == 0 ? 0 : 1))
        .arg(attempt)
        .arg(retries);
}

QString boundText(net::Bound bound)
{
    switch (bound) {
    case net::Bound::None: return QString();
    case net::Bound::PageSize: return QStringLiteral(u"网页过大, 已停止读取...");
    case net::Bound::Deadline: return QStringLiteral(u"网页加载超时...");
    case net::Bound::SlowBody: return QStringLiteral(u"接收数据过慢, 已中止...");
    case net::Bound::FileSize: return QStringLiteral(u"文件超过大小上限...");
    case net::Bound::FreeSpace: return QStringLiteral(u"磁盘空间不足...");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer, which
    // then gets the same empty text as None.
    return QString();
}

QString transferStatusLine(int currentIndex, const QString &text)
{
    // Built in one buffer: a transfer builds this line for every chunk it reports.
    const QStringView prefix(kStatusPrefix);
    // Adding 1 in 64 bits keeps an index of INT_MAX from wrapping to a negative number.
    const QString number = QString::number(qint64(currentIndex) + 1);
    QString line;
    // The 4 covers "No." and the blank.
    line.reserve(prefix.size() + 4 + number.size() + text.size());
    line.append(prefix).append(QLatin1String("No.")).append(number).append(QLatin1Char(' ')).append(text);
    return line;
}

int progressPercent(double dbFileSize, double dbFinished)
{
    // A size of 0 gives 0/0 = NaN before any data arrives (caught below) and +infinity after,
    // which the clamp turns into 100. For example, size 200 and finished 50 give 25.
    const double percent = dbFinished / (dbFileSize / 100.0);
    if (std::isnan(percent))
        return 0; // nothing announced and nothing received yet
    if (percent < 0)
        return 0;
    if (percent > 100)
        return 100;
    // With the default rounding mode, 12.5 becomes 12 and 13.5 becomes 14.
    return int(std::nearbyint(percent)); // default rounding mode: halves to even
}

QString jobsProgressText(int active, qint64 filesDone, qint64 filesTotal, double bytesPerSecond)
{
    return QStringLiteral("%1 active, %2/%3 files, %4/S")
        .arg(active)
        .arg(filesDone)
        .arg(filesTotal)
        .arg(net::WininetDowns::FormatByteSize(bytesPerSecond));
}

QString progressText(double dbFileSize, double dbFinished, double dbSpeed)
{
    using net::WininetDowns::FormatByteSize;
    const QString finished = FormatByteSize(dbFinished);
    const QString size = FormatByteSize(dbFileSize);
    const QString speed = FormatByteSize(dbSpeed);
    QString text;
    // The 5 covers '/', '(' and "/S)".
    text.reserve(finished.size() + size.size() + speed.size() + 5);
    text.append(finished).append(QLatin1Char('/')).append(size).append(QLatin1Char('(')).append(speed).append(QLatin1String("/S)"));
    return text;
}

QString overallText(qint64 n, qint64 max)
{
    return QString::number(n) + QLatin1Char('/') + QString::number(max);
}

QString terminalSafe(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe) {
        // The check is made per UTF-16 unit; surrogate halves lie above these ranges and pass
        // unchanged.
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            c = QChar::ReplacementCharacter;
    }
    return safe;
}

QString logLine(const QTime &time, const QString &name, const QString &result)
{
    return QLatin1Char('[') + time.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(']') + name
        + QLatin1Char(' ') + result;
}

QString ValidFileName(QString &name)
{
    // name itself is changed, so the caller's string and the returned copy hold the same result.
    static const QString set = QStringLiteral(u"*[\\/:*?\"<|>]*、，");
    for (const QChar c : set)
        name.replace(c, QLatin1Char('_'));
    return name;
}

bool IsValidFileName(const QString &name)
{
    // This set is narrower than the one ValidFileName replaces, so a name containing "、" or "，"
    // still counts as valid.
    static const QString nine = QStringLiteral("\\/:*?\"<|>");
    for (const QChar c : nine) {
        if (name.contains(c))
            return false;
    }
    return true;
}

} // namespace crawl
