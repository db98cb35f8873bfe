#pragma once

#include "net/bounds.h"
#include "net/httpsession.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace net {

class HttpRequest;
class RateLimiter;
class TempFile;

// One HTTP transfer at a time, delivered to a file (DownloadToFile) or as text
// (DownLoadToText), with its steps, progress, errors and end reported by signals.
//
// Contract:
// - Synchronous: a body operation runs to its end on the calling thread. Its signals are
//   emitted directly; connect with direct connections. Any handler, and the pump, may call
//   bStop() (the transfer then ends with Error 4 and DownloadEnd(false)) or read properties;
//   none may start another transfer on the same object.
// - The pump (setPump) runs after every chunk and at least every ~20 ms while waiting for the
//   server, so a stop arrives even from a stalled server. The default pump processes the
//   application's pending events when a QCoreApplication exists.
// - Status codes: 1 Download begins; 2 session open; 3 connected; 4 request open;
//   5 a chunk arrived; 6 the body is complete and the transfer closed.
//   Error codes: 1 no session; 2 the server could not be reached (unknown host, refused,
//   time-out, a certificate that is not trusted); 3 no usable answer (no response; for
//   DownloadToFile any final status but 200, or an empty body where it is refused); 4 stopped,
//   or the body was cut short or too slow; 5 target already there with ReDown false; 6 its
//   folder cannot be made ready; 7 the file cannot be written (also: larger than the maximum
//   file size or than the free space less kFreeSpaceReserve). endingBound() tells which
//   bound, if any, ended a transfer.
// - Every body operation whose Download succeeded ends with bStop having run and exactly one
//   DownloadEnd. DownloadToFile writes to a new temporary file beside Filename (TempFile)
//   and renames it over Filename only once the whole body is saved and checked; every
//   failure and every stop removes it, and an existing target is untouched until the rename.
// - Cookies are kept per address for the life of the object (Set-Cookie answers and the
//   Cookie property), and sent with every matching request.
// - Addresses are "http://" (port 80) or "https://" (port 443); requests are HTTP/1.0 and
//   redirects are followed. Requests ask for keep-alive: a connection left idle by a complete
//   transfer serves the next request to its host (see HttpSession), and a kept connection
//   that the server closed before answering is retried once on a fresh one, so reuse never
//   fails a transfer. Status 1 to 4 are raised for every transfer either way. Proxies come from the environment, and so does a CA bundle
//   (CURL_CA_BUNDLE or SSL_CERT_FILE) that replaces the built-in one.
class WininetDown : public QObject
{
    Q_OBJECT
public:
    using Pump = std::function<void()>;

    explicit WininetDown(QObject *parent = nullptr);
    ~WininetDown() override;

    QString Version() const;
    QString Method() const { return m_method; }
    void setMethod(const QString &value) { m_method = value; }
    QString URL() const { return m_url; }
    void setURL(const QString &value) { m_url = value; }
    QString Referer() const { return m_referer; }
    void setReferer(const QString &value) { m_referer = value; }
    QString UserAgent() const { return m_userAgent; }
    void setUserAgent(const QString &value) { m_userAgent = value; }
    QString Cookie() const { return m_cookie; }
    void setCookie(const QString &value) { m_cookie = value; }
    QString Charset() const { return m_charset; }
    void setCharset(const QString &value) { m_charset = value; }
    // Bytes per chunk, whatever the size; values below 1 read with the default of 1024.
    qint32 Pakesize() const { return m_pakesize; }
    void setPakesize(qint32 value) { m_pakesize = value; }
    bool ReDown() const { return m_reDown; }
    void setReDown(bool value) { m_reDown = value; }
    QString Filename() const { return m_filename; }
    void setFilename(const QString &value) { m_filename = value; }
    QString PostData() const { return m_postData; }
    void setPostData(const QString &value) { m_postData = value; }
    bool IsUpload() const { return m_isUpload; }
    void setIsUpload(bool value) { m_isUpload = value; }
    QString SplitCode() const { return m_splitCode; }
    void setSplitCode(const QString &value) { m_splitCode = value; }

    // State of the last transfer, read only.
    QString HostName() const { return m_hostName; }
    qint32 ServerPort() const { return m_serverPort; }
    QString ObjectPath() const { return m_objectPath; }
    bool Active() const { return m_active; }
    // Status line and headers of the last response, each line ended by a NUL, the whole
    // ended by a further NUL; every header in the form "Name: value" (the name as the server
    // wrote it, one blank, the value trimmed); empty when no response arrived.
    QByteArray RawHeaders() const { return m_rawHeaders; }
    double StartTime() const { return m_startTime; } // seconds since midnight
    double Elapsed() const { return m_elapsed; }
    double Speed() const { return m_speed; }       // bytes per second; kept between transfers

    void setPump(Pump pump);
    // Not a property of the transfer's own: how long connecting may take (default 15 s).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    // Largest body DownloadToFile saves, in bytes; 0 (the default) sets no cap. A body
    // announced larger, or growing past it, fails with Error 7 and leaves no file.
    void setMaxFileSize(qint64 bytes) { m_maxFileSize = qMax<qint64>(bytes, 0); }
    qint64 maxFileSize() const { return m_maxFileSize; }
    // True: DownloadToFile fails an empty body (Error 3, no file) even where no file is
    // replaced. An empty body never replaces an existing file either way.
    void setRefuseEmptyBody(bool refuse) { m_refuseEmptyBody = refuse; }
    // A body slower than bytesPerSecond over windowMs fails (Error 4); by default
    // kMinBodyRate over kMinBodyRateWindowMs.
    void setMinBodyRate(qint64 bytesPerSecond, int windowMs);
    // Free bytes of the file system that holds a folder, -1 when unknown; replaces the
    // system's answer (statvfs), for instance to try a nearly full disk.
    using FreeSpaceProbe = std::function<qint64(const QString &folder)>;
    void setFreeSpaceProbe(FreeSpaceProbe probe) { m_freeSpace = std::move(probe); }
    // The bound that ended the last transfer, None when it ended otherwise.
    Bound endingBound() const { return m_endingBound; }
    // Body bytes DownloadToFile saved in the last transfer.
    qint64 bodyBytes() const { return m_bodyBytes; }

    // Resume of a cut body; off by default. On: a DownloadToFile whose body was cut short
    // (not stopped) after some bytes keeps its temporary file with the answer's validator (a
    // strong ETag, else Last-Modified); the next DownloadToFile of the same URL into the same
    // Filename asks only for the rest (Range and If-Range with the validator). A 206 whose
    // Content-Range continues the kept bytes appends to them; a 200 drops them and the body
    // starts again; an unusable 206 drops them and fails (Error 3), so a further try starts
    // afresh. The kept file is removed when another target is downloaded, by
    // discardPartial(), and with the object.
    void setResume(bool on) { m_resume = on; }
    bool resume() const { return m_resume; }
    void discardPartial();
    // Bytes of the last DownloadToFile's file that an earlier, cut try had received.
    qint64 resumedBytes() const { return m_resumedBytes; }
    // Caps the rate at which bodies are taken in (shared, not owned; null for none, the
    // default).
    void setRateLimiter(RateLimiter *limiter) { m_limiter = limiter; }
    // Called with the path of the temporary file DownloadToFile writes to, once it is open and
    // before any body byte is written (a record of it survives a killed process).
    void setTempFileHook(std::function<void(const QString &path)> hook) { m_tempFileHook = std::move(hook); }
    // HTTP status of the last response (after redirects); 0 when none arrived.
    int lastStatus() const { return m_lastStatus; }
    // Value of a header of the last response (name in any letter case), empty when it has
    // none; still there after the transfer ended.
    QByteArray lastHeader(const QByteArray &name) const;

    // Splits URL into HostName, ServerPort and ObjectPath (an empty URL keeps them). A host
    // in brackets is an IPv6 literal: HostName is the address without its brackets.
    void ParseURL();
    // Opens the request, sends it and takes the response headers. False (after Error 1 or 2)
    // when no session could be made or the server could not be reached.
    bool Download();
    // Ends the current transfer. Safe at any time, also twice; raises nothing.
    void bStop();
    // Value of Content-Length, Content-Type, Date, Last-Modified or Server (name in any
    // letter case; the header itself must be written in that case) of the current transfer's
    // response; "" when it lacks the header; the whole RawHeaders for an empty name; "0" for
    // other names, without headers, or when no transfer is active.
    QString GetHeader(const QString &hdrName);
    // Announced body size from Content-Length; 1 when it is missing or not a 32-bit number;
    // 0 when no transfer is active.
    qint32 FileSize();
    // Cookies stored for URL: "NAME=VALUE" of the cookies named CookName ("a=1; b=2" of all
    // of them for an empty name), padded with blanks to 256 characters; "" when none, or
    // when the text would not fit in 255 characters with its terminator.
    QString GetCookie(const QString &CookName);
    // The body decoded in Charset; "" on any failure or stop. An error page's text is
    // returned like any other. A body longer than kMaxPageBytes fails with Error 4.
    QString DownLoadToText();
    // Saves the body into Filename (normalised in place); true only when the whole body
    // was received and saved.
    bool DownloadToFile();

signals:
    void Progress(double dbFileSize, double dbFinished, double dbSpeed);
    void DownloadEnd(bool bSuccess);
    void Status(qint32 lStatus);
    void Error(qint32 lErrorCode);

private:
    enum class LoopEnd { Complete, Stopped, Failed, SinkFailed };
    LoopEnd chunkLoop(double announced, const std::function<bool(const char *, qint64)> &sink);
    bool refuse(qint32 errorCode);
    bool refuseBound(Bound bound);
    bool roomFor(const QString &folder, qint64 bytes) const;
    static qint64 freeSpaceOf(const QString &folder);
    bool answerMissing() const;
    bool continuesPartial() const;
    void keepPartial(TempFile &file, const QString &requestedName);
    QString BytesToText(const QByteArray &bytes, const QString &charset) const;
    void pump();

    QString m_method = QStringLiteral("GET");
    QString m_url;
    QString m_referer;
    QString m_userAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)");
    QString m_cookie;
    QString m_charset = QStringLiteral("gb2312");
    qint32 m_pakesize = 1024;
    bool m_reDown = true;
    QString m_filename;
    QString m_postData;
    bool m_isUpload = false;
    QString m_splitCode;

    QString m_hostName;
    qint32 m_serverPort = 80;
    QString m_objectPath;
    bool m_secure = false;
    bool m_active = false;
    QByteArray m_rawHeaders;
    double m_startTime = 0;
    double m_elapsed = 0;
    double m_speed = 0;
    int m_connectTimeoutMs = 15000;
    qint64 m_maxFileSize = 0;
    bool m_refuseEmptyBody = false;
    qint64 m_minBodyRate = kMinBodyRate;
    int m_minBodyRateWindowMs = kMinBodyRateWindowMs;
    FreeSpaceProbe m_freeSpace;
    Bound m_endingBound = Bound::None;
    qint64 m_bodyBytes = 0;
    int m_lastStatus = 0;

    // The kept bytes of a cut body (see setResume).
    struct Partial
    {
        QString url;
        QString filename;
        QString path;
        qint64 size = 0;
        QByteArray validator;
    };
    bool m_resume = false;
    Partial m_partial;
    std::function<void(const QString &)> m_tempFileHook;
    RateLimiter *m_limiter = nullptr;
    bool m_askRest = false; // the next Download() asks for the rest of m_partial
    bool m_bodyCut = false; // the last body ended early: the connection closed or failed
    qint64 m_resumedBytes = 0;

    Pump m_pump;
    HttpSession m_session;
    std::unique_ptr<HttpRequest> m_request;
};

} // namespace net
