#pragma once

#include <QByteArray>
#include <QString>

namespace quillmere {

// The bytes of tests/data/<name>. Empty, with a warning naming the file, when it cannot be read,
// so the calling test fails on the empty content rather than crashing.
QByteArray loadFixture(const QString &name);

} // namespace quillmere
