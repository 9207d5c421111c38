#include "controllers/short_id.h"

#include <QRandomGenerator>

namespace veltrix {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
static_assert(sizeof(kAlphabet) - 1 == 64);
}  // namespace

QString shortRandomId(int length) {
  QString id;
  id.reserve(length);
  auto* random = QRandomGenerator::system();
  // 64 symbols: the low six bits of each draw pick one without bias.
  for (int i = 0; i < length; ++i) id.append(QLatin1Char(kAlphabet[random->generate() & 63u]));
  return id;
}

}  // namespace veltrix
