// The rate a terminal is set to, read with the kernel's termios2 so that
// standard and custom rates both come back as numbers. Kept apart: the
// kernel's termios header cannot share a file with the C library's.

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <asm/termbits.h>
#include <sys/ioctl.h>

qint32 SimTerminalRate(int fd)
{
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    if (t.c_ospeed != 0)
        return qint32(t.c_ospeed);
    static const struct {
        unsigned code;
        qint32 rate;
    } table[] = {{B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},
                 {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    for (const auto &e : table)
        if ((t.c_cflag & CBAUD) == e.code)
            return e.rate;
    return 0;
}
#else
qint32 SimTerminalRate(int) { return 0; }
#endif
