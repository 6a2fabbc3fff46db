/*
 * Renders an ErrorWidget as a red box with a yellow stripe across its top and, when there is room,
 * the failure message in the stripe colour beneath it. ErrorWidget keeps only the message, which
 * withDetails takes from ErrorDetails::message. It passes the message to a RenderErrorBox that
 * sizes itself from the constraints alone and claims every hit inside its bounds.
 */
#include "ui/widgets/error_widget.h"

#include "ui/painting/text_painter.h"
#include "ui/rendering/painting_context.h"
#include "ui/rendering/render_box.h"

namespace ui {
namespace {

constexpr Color kErrorBackground{0xFFD50000};
constexpr Color kErrorStripe{0xFFFFEB3B};

// Fills the space it is given (or nothing, where unbounded) with red and a yellow band, so a
// broken subtree is impossible to miss in a screenshot.
class RenderErrorBox : public RenderBox {
 public:
  explicit RenderErrorBox(std::string message)
      : painter_(TextSpan{.text = std::move(message),
                          .style = TextStyle{.color = kErrorStripe, .fontSize = 12},
                          .children = {}}) {}

 protected:
  bool sizedByParent() const override { return true; }
  // The box is sized by its parent, so it takes the maximum on each bounded axis and 0 on an
  // unbounded one, then constrains the result. For example, maxWidth 300 with unbounded height and
  // minHeight 0 gives 300×0.
  Size computeDryLayout(const BoxConstraints& constraints) const override {
    return constraints.constrain({constraints.hasBoundedWidth() ? constraints.maxWidth : 0,
                                  constraints.hasBoundedHeight() ? constraints.maxHeight : 0});
  }
  void performLayout() override {}
  bool hitTestSelf(Offset) override { return true; }
  void paint(PaintingContext& context, Offset offset) override {
    Rect box = Rect::fromOffsetSize(offset, size());
    context.canvas().drawRect(box, Paint::fill(kErrorBackground));
    // The stripe is 8 tall, or a quarter of the height for boxes shorter than 32. A height of 20
    // gives a band of 5.
    double band = std::min(8.0, box.height() / 4);
    context.canvas().drawRect({box.left, box.top, box.right, box.top + band},
                              Paint::fill(kErrorStripe));
    // The failure's text, when there is room for it.
    double width = box.width() - 16;
    // Text needs an inner width over 20, so a box wider than 36, and more than 24 of height below
    // the band. A 200×40 box gives band 8, width 184 and 40 > 32, so the text is laid out at width
    // 184 starting 16 below the top. The clip keeps overflowing lines inside the box.
    if (width > 20 && box.height() > band + 24) {
      painter_.layout(0, width);
      context.canvas().save();
      context.canvas().clipRect(box);
      painter_.paint(context.canvas(), {box.left + 8, box.top + band + 8});
      context.canvas().restore();
    }
  }

 private:
  TextPainter painter_;
};

}  // namespace

ErrorWidget::ErrorWidget(Args args)
    : LeafRenderObjectWidget(std::move(args.key)), message_(std::move(args.message)) {}

WidgetPtr ErrorWidget::withDetails(const ErrorDetails& details) {
  return make<ErrorWidget>({.message = details.message()});
}

std::unique_ptr<RenderObject> ErrorWidget::createRenderObject(BuildContext&) const {
  return std::make_unique<RenderErrorBox>(message_);
}

}  // namespace ui
