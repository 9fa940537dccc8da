#include "FileMode.h"

#include <QFile>

#include <sys/stat.h>

unsigned int CurrentUmask()
{
    // /proc tells it without the set-and-restore of umask(), which other
    // threads creating files at the same moment would see.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned int mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mask;
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool GiveUsualFileMode(const QString &path)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(0666 & ~CurrentUmask())) == 0;
}
