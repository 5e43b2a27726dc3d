#pragma once

#include <string>

#include <QByteArray>
#include <QString>

namespace ovra::standin {

// Deletes a file or a folder with its contents, only strictly below the home directory.
// The path is cleaned and its folder resolved to its canonical form before the check, so that
// neither ".." nor a linked folder leads outside; links found inside are removed themselves,
// never followed. A path that does not exist counts as deleted. Answers "" or the reason.
std::string deleteBelow(const QString &homeDir, const QString &path);

// Writes a file strictly below the home directory, creating its folders; a link in its place
// is replaced, never written through. Answers "" or the reason.
std::string writeBelow(const QString &homeDir, const QString &path, const QByteArray &bytes);

} // namespace ovra::standin
