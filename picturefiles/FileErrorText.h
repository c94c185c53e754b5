#pragma once

#include <QString>

namespace tandolo {

// Why writing into a folder failed, in German words of our own, from the
// system's error number: the same words wherever a picture is written and
// whatever language Qt or the C library speak. A missing write permission
// names the folder.
QString FileErrorText(int error, const QString& folder);

} // namespace tandolo
