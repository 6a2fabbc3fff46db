/*
 * Builds the RenderView from the widget's size and pixel ratio, and pushes both again on each
 * update.
 */
#include "ui/widgets/view.h"

namespace ui {

std::unique_ptr<RenderObject> View::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderView>(size_, devicePixelRatio_);
}

void View::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  // The cast requires that renderObject is the RenderView made by createRenderObject.
  static_cast<RenderView&>(renderObject).setConfiguration(size_, devicePixelRatio_);
}

}  // namespace ui
