// Label geometry.
#include "fenwix/graph/labels.h"

namespace fw::graph {

namespace {
constexpr int kEditorInset = 2;   // the editor's frame sits this far outside the label
constexpr int kEditorMargin = 8;  // room for the editor's frame and caret
}  // namespace

Point AnchoredLabelPosition(const Rect& box, Point point, int labelDX, int labelDY,
                            Point dragOffset, int labelHeight) {
  return {dragOffset.x + box.left + point.x - labelDX,
          box.top + point.y + dragOffset.y + labelDY - labelHeight};
}

Rect EditorPlacement(const Rect& target, bool vertical, int textLength, int captionWidth,
                     int editorHeight) {
  const int left = (vertical && textLength < target.left)
                       ? target.left + target.width() - textLength
                       : target.left - kEditorInset;
  const int top = target.top - kEditorInset;
  const int width = (vertical ? textLength : captionWidth) + kEditorMargin;
  return {left, top, left + width, top + editorHeight};
}

}  // namespace fw::graph
