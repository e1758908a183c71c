// A clipboard of its own for the tests, so that they neither read nor change the desktop's.
#pragma once

#include "fenwix/kit/clipboard.h"

namespace fw::gui {

struct FakeClipboard final : ClipboardService {
  std::map<QString, QByteArray> formats;
  QImage image;
  int sets = 0;
  bool HasFormat(const QString& format) override { return formats.count(format) > 0; }
  QByteArray Data(const QString& format) override {
    const auto it = formats.find(format);
    return it == formats.end() ? QByteArray() : it->second;
  }
  QImage Image() override { return image; }
  void Set(const std::map<QString, QByteArray>& f, const QImage& i) override {
    formats = f;
    image = i;
    ++sets;
  }
};

}  // namespace fw::gui
