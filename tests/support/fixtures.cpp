#include "fixtures.h"

#include <QFile>

namespace quillmere {

QByteArray loadFixture(const QString &name) {
    QFile file(QStringLiteral(QUILLMERE_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Missing test fixture %s: %s", qPrintable(file.fileName()),
                 qPrintable(file.errorString()));
        return {};
    }
    return file.readAll();
}

} // namespace quillmere
