// Address parsing: any text as the transfer object's URL, split into host, port and path.
#include "net/wininetdown.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static net::WininetDown wd;
    wd.setURL(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    wd.ParseURL();
    if (wd.ServerPort() < 0 || (!wd.URL().isEmpty() && !wd.ObjectPath().startsWith(QLatin1Char('/'))))
        std::abort();
    (void)wd.HostName();
    return 0;
}
