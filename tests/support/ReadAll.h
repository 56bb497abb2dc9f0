// A whole file's bytes, for the window tests that compare what was written.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of the file at path; empty when it cannot be read, which every
// caller tells from a written file by what it expects the file to hold.
inline QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
