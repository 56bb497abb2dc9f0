/*
 * Encodes the text in one go and, when a character is missing from GBK or the result is too long,
 * again one character at a time, so that substitutes and the cut fall on whole characters.
 */
#include "WmfGbkText.h"

#include <QStringEncoder>

namespace {

// The encoder writes "?" for what it cannot encode; a "?" that was not in
// the input marks a character GBK lacks.
bool Encodes(QStringEncoder& encoder, const QString& text, QByteArray* bytes) {
  *bytes = encoder.encode(text);
  return bytes->count('?') == text.count(u'?');
}

QByteArray CharacterBytes(QStringEncoder& encoder, const QString& character) {
  QByteArray bytes;
  if (Encodes(encoder, character, &bytes)) return bytes;
  const QString compatible = character.normalized(QString::NormalizationForm_KC);
  if (compatible != character && Encodes(encoder, compatible, &bytes)) return bytes;
  return QByteArrayLiteral("?");
}

}  // namespace

QByteArray WmfGbkBytes(const QString& input, int maxBytes) {
  QString text = input;
  text.remove(QChar(u'\0'));
  QStringEncoder encoder("GBK", QStringEncoder::Flag::Stateless);
  QByteArray whole;
  if (Encodes(encoder, text, &whole) && whole.size() <= maxBytes) return whole;

  QByteArray bytes;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QByteArray character = CharacterBytes(encoder, text.mid(i, length));
    // With maxBytes 3, two Chinese characters of two bytes each give 2 bytes: the second would
    // make 4, and half of it is never written.
    if (bytes.size() + character.size() > maxBytes) break;
    bytes += character;
    i += length;
  }
  return bytes;
}
