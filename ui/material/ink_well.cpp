/*
 * Implements InkWell's touch feedback and Ink's decorated box. InkWellState turns GestureDetector
 * taps into a highlight and a list of splashes, each driven by its own AnimationControllers whose
 * ticks call setState. Each build copies their current values into an InkPicture, and InkPainter
 * draws that picture behind the child through a RenderCustomPaint, repainting only when it
 * differs. Tap down starts an unconfirmed splash and the highlight; a tap makes the splash spread
 * quickly and fade, while a cancel only fades it, and a splash leaves the list when its fade
 * completes.
 */
#include "ui/material/ink_well.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "ui/animation/animation_controller.h"
#include "ui/material/theme.h"
#include "ui/painting/display_list.h"
#include "ui/painting/path.h"
#include "ui/rendering/render_box.h"
#include "ui/rendering/render_custom_paint.h"
#include "ui/widgets/container.h"
#include "ui/widgets/gesture_detector.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {
namespace {

constexpr Duration kHighlightFadeDuration = milliseconds(200);
constexpr Duration kUnconfirmedSplashDuration = milliseconds(1000);
constexpr Duration kSplashFadeDuration = milliseconds(200);
// handleTap divides the radius still to grow by this speed to get the confirmed splash's duration
// in milliseconds.
constexpr double kSplashConfirmedVelocity = 1.0;  // pixels per millisecond
constexpr double kDefaultSplashRadius = 35;

// Paints `painter` behind its child.
class InkPaint : public SingleChildRenderObjectWidget {
 public:
  // The key is null, because this widget exists only inside InkWellState::build.
  InkPaint(CustomPainterPtr painter, WidgetPtr child)
      : SingleChildRenderObjectWidget(nullptr, std::move(child)), painter_(std::move(painter)) {}
  std::unique_ptr<RenderObject> createRenderObject(BuildContext&) const override {
    return std::make_unique<RenderCustomPaint>(painter_);
  }
  // Each rebuild hands its new painter to the render object that was already created.
  void updateRenderObject(BuildContext&, RenderObject& renderObject) const override {
    static_cast<RenderCustomPaint&>(renderObject).setPainter(painter_);
  }

 private:
  CustomPainterPtr painter_;
};

// Holds one ripple, with two controllers that run independently: radius scales targetRadius from 0
// up to it, and fade drives the drop's opacity from 1 down to 0.
struct Splash {
  Offset center;
  double targetRadius = 0;
  std::shared_ptr<AnimationController> radius;  // 0 → 1 of targetRadius
  std::shared_ptr<AnimationController> fade;    // 0 → 1 fades out
  Subscription radiusListener;
  Subscription fadeListener;
};

// What the ink looks like at one frame.
struct InkPicture {
  Size size;
  ShapeBorderPtr customBorder;
  std::optional<BorderRadius> borderRadius;
  BoxHighlightShape highlightShape;
  bool contained;
  double radius;
  Color highlightColor;
  double highlight;  // 0..1
  Color splashColor;
  struct Drop {
    Offset center;
    double radius;
    double opacity;
  };
  std::vector<Drop> drops;
};

// Highlight at 0 and no drops means nothing to draw, so paint returns before touching the canvas
// and shouldRepaint treats two such pictures as equal whatever their other fields hold.
bool paintsNothing(const InkPicture& p) { return p.highlight <= 0 && p.drops.empty(); }

class InkPainter : public CustomPainter {
 public:
  explicit InkPainter(InkPicture picture) : p_(std::move(picture)) {}
  // A rebuild with the same ink (most often none at all) leaves the picture as it is.
  bool shouldRepaint(const CustomPainter& oldDelegate) const override {
    const InkPicture& old = static_cast<const InkPainter&>(oldDelegate).p_;
    if (paintsNothing(p_) && paintsNothing(old)) return false;
    auto sameBorder = [](const ShapeBorderPtr& a, const ShapeBorderPtr& b) {
      // Borders match if they are the same pointer or equal through equals; one null and one set
      // counts as different.
      return a == b || (a && b && a->equals(*b));
    };
    auto sameDrops = [](const std::vector<InkPicture::Drop>& a,
                        const std::vector<InkPicture::Drop>& b) {
      // The four-iterator std::equal also reports a mismatch when the two pictures have different
      // numbers of drops.
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.center == y.center && x.radius == y.radius && x.opacity == y.opacity;
      });
    };
    return !(sameBorder(p_.customBorder, old.customBorder) && p_.borderRadius == old.borderRadius &&
             p_.highlightShape == old.highlightShape && p_.contained == old.contained &&
             p_.radius == old.radius && p_.highlightColor == old.highlightColor &&
             p_.highlight == old.highlight && p_.splashColor == old.splashColor &&
             sameDrops(p_.drops, old.drops));
  }
  void paint(Canvas& canvas, Size size) const override {
    if (paintsNothing(p_)) return;
    Rect box = Rect::fromOffsetSize({}, size);
    canvas.save();
    // Clipping applies only to contained ink, choosing the custom border first, then the border
    // radius, then the plain box; uncontained ink such as IconButton's may spread past the box.
    if (p_.contained) {
      if (p_.customBorder) {
        canvas.clipPath(p_.customBorder->getOuterPath(box));
      } else if (p_.borderRadius) {
        canvas.clipRRect(p_.borderRadius->toRRect(box));
      } else {
        canvas.clipRect(box);
      }
    }
    if (p_.highlight > 0) {
      // The highlight's alpha scales with the animation value, rounded: alpha 200 at 0.25 gives
      // 50.
      Color c = p_.highlightColor.withAlpha(int(p_.highlightColor.alpha() * p_.highlight + 0.5));
      if (p_.highlightShape == BoxHighlightShape::circle) {
        // A circular highlight is centred in the box and uses the same radius that uncontained
        // splashes grow to.
        canvas.drawCircle(box.center(), p_.radius, Paint::fill(c));
      } else {
        canvas.drawRect(box, Paint::fill(c));
      }
    }
    // Drops paint in list order, so newer splashes draw over older ones.
    for (const InkPicture::Drop& d : p_.drops) {
      Color c = p_.splashColor.withAlpha(int(p_.splashColor.alpha() * d.opacity + 0.5));
      canvas.drawCircle(d.center, d.radius, Paint::fill(c));
    }
    canvas.restore();
  }

 private:
  InkPicture p_;
};

class InkWellState : public State<InkWell> {
 public:
  // Each highlight tick rebuilds the state, which copies highlight_->value() into the next
  // InkPicture.
  void initState() override {
    highlight_ = AnimationController::make({.vsync = vsync(), .duration = kHighlightFadeDuration});
    highlightListener_ = highlight_->addListener([this] { setState(); });
  }

  // Listeners are dropped before their controllers are disposed, so disposing cannot call back
  // into setState.
  void dispose() override {
    highlightListener_ = {};
    highlight_->dispose();
    for (auto& s : splashes_) disposeSplash(*s);
    splashes_.clear();
  }

  WidgetPtr build(BuildContext& context) override {
    const InkWell::Args& a = widget().args();
    bool enabled = widget().enabled();
    const ThemeData& theme = Theme::of(context);
    // A pressed colour from overlayColor, when it resolves to one, replaces both the highlight and
    // the splash colour.
    std::optional<Color> overlay = a.overlayColor.resolve({MaterialState::pressed});
    InkPicture picture{
        .size = {},
        .customBorder = a.customBorder,
        .borderRadius = a.borderRadius,
        .highlightShape = a.highlightShape,
        .contained = a.containedInkWell,
        .radius = a.radius.value_or(kDefaultSplashRadius),
        .highlightColor = overlay ? *overlay : a.highlightColor.value_or(theme.highlightColor),
        .highlight = highlight_->value(),
        .splashColor = overlay ? *overlay : a.splashColor.value_or(theme.splashColor),
        .drops = {},
    };
    // For example, targetRadius 40 at radius value 0.5 and fade value 0.25 gives a drop of radius
    // 20 and opacity 0.75.
    for (const auto& s : splashes_) {
      picture.drops.push_back(
          {s->center, s->targetRadius * s->radius->value(), 1.0 - s->fade->value()});
    }
    // The callbacks capture the raw state pointer, and each build gives the GestureDetector new
    // ones.
    auto self = this;
    // The same structure enabled or not, so the child keeps its state when the action comes and
    // goes.
    using TapDown = std::function<void(const TapDownDetails&)>;
    // When disabled, the callbacks are null and hits defer to the child; when enabled, opaque
    // behaviour lets the whole box take taps.
    return make<GestureDetector>({
        .onTap = enabled ? std::function<void()>([self] { self->handleTap(); }) : nullptr,
        .onTapDown = enabled ? TapDown([self](const TapDownDetails& d) { self->handleTapDown(d); })
                             : nullptr,
        .onTapCancel =
            enabled ? std::function<void()>([self] { self->handleTapCancel(); }) : nullptr,
        .behavior = enabled ? HitTestBehavior::opaque : HitTestBehavior::deferToChild,
        .child = std::make_shared<const InkPaint>(
            std::make_shared<const InkPainter>(std::move(picture)), a.child),
    });
  }

 private:
  // Every controller here ticks through the owner's ticker provider.
  TickerProvider* vsync() { return context().owner()->tickerProvider(); }

  void setHighlight(bool on) {
    // Calling again with the current value neither restarts the animation nor calls
    // onHighlightChanged.
    if (on == highlighted_) return;
    highlighted_ = on;
    if (on) {
      highlight_->forward();
    } else {
      highlight_->reverse();
    }
    if (widget().args().onHighlightChanged) widget().args().onHighlightChanged(on);
  }

  double targetRadius(Offset center) const {
    const InkWell::Args& a = widget().args();
    // Uncontained splashes all grow to the fixed radius. Contained ones grow to reach the farthest
    // corner, rounded up: from (0,0) in a 30 by 40 box that is 50.
    if (!a.containedInkWell) return a.radius.value_or(kDefaultSplashRadius);
    Size size = boxSize();
    double farthest = 0;
    for (Offset corner : {Offset{0, 0}, Offset{size.width, 0}, Offset{0, size.height},
                          Offset{size.width, size.height}}) {
      farthest = std::max(farthest, (corner - center).distance());
    }
    return std::ceil(farthest);
  }

  Size boxSize() const {
    auto* box = dynamic_cast<RenderBox*>(context().findRenderObject());
    // Before the first layout, or when the render object is not a RenderBox, this returns an empty
    // size.
    return box != nullptr && box->hasSize() ? box->size() : Size{};
  }

  void handleTapDown(const TapDownDetails& details) {
    const InkWell::Args& a = widget().args();
    // Contained splashes start at the touch point, and uncontained ones start at the box centre.
    Offset center = a.containedInkWell ? details.localPosition : boxSize().center();
    auto splash = std::make_unique<Splash>();
    splash->center = center;
    splash->targetRadius = targetRadius(center);
    splash->radius =
        AnimationController::make({.vsync = vsync(), .duration = kUnconfirmedSplashDuration});
    splash->fade = AnimationController::make({.vsync = vsync(), .duration = kSplashFadeDuration});
    // The raw pointer identifies the splash inside its status listener, while the unique_ptr moves
    // into splashes_ and owns it until removeSplash erases it.
    Splash* raw = splash.get();
    splash->radiusListener = splash->radius->addListener([this] { setState(); });
    splash->fadeListener = splash->fade->addStatusListener([this, raw](AnimationStatus s) {
      if (s == AnimationStatus::completed) removeSplash(raw);
    });
    // This starts the slow unconfirmed growth over 1000 ms, which handleTap can speed up.
    splash->radius->forward();
    // Only the latest tap-down's splash is current_, so only it can be confirmed or cancelled.
    current_ = raw;
    splashes_.push_back(std::move(splash));
    setHighlight(true);
    if (a.onTapDown) a.onTapDown(details);
  }

  void handleTap() {
    if (current_ != nullptr) {
      // A confirmed splash spreads at a fixed speed, then fades.
      double remaining = current_->targetRadius * (1 - current_->radius->value());
      // For example, targetRadius 100 at radius value 0.3 leaves 70 px to grow, so the splash
      // reaches 1 in 70 ms; the duration is never under 1 ms.
      current_->radius->animateTo(
          1, milliseconds(std::max<int64_t>(1, int64_t(remaining / kSplashConfirmedVelocity))),
          Curves::linear);
      // The fade starts together with the spread, and when it completes the status listener
      // removes the splash.
      current_->fade->forward();
      current_ = nullptr;
    }
    setHighlight(false);
    // Hold a reference to the widget so the callback may rebuild or remove this ink well.
    WidgetPtr keep = widgetPtr();
    if (widget().args().onTap) widget().args().onTap();
  }

  void handleTapCancel() {
    // A cancel starts the fade but leaves the radius on its slow unconfirmed course.
    if (current_ != nullptr) {
      current_->fade->forward();
      current_ = nullptr;
    }
    setHighlight(false);
    if (widget().args().onTapCancel) widget().args().onTapCancel();
  }

  // This is used both by removeSplash and by dispose: it drops the subscriptions first, then
  // disposes the controllers.
  static void disposeSplash(Splash& s) {
    s.radiusListener = {};
    s.fadeListener = {};
    s.radius->dispose();
    s.fade->dispose();
  }

  // A pointer not in the list, such as a splash already erased, is ignored.
  void removeSplash(Splash* raw) {
    auto it = std::find_if(splashes_.begin(), splashes_.end(),
                           [raw](const std::unique_ptr<Splash>& s) { return s.get() == raw; });
    if (it == splashes_.end()) return;
    // The splash's own controller is notifying: let it finish before it goes.
    std::shared_ptr<AnimationController> keepFade = (*it)->fade;
    std::shared_ptr<AnimationController> keepRadius = (*it)->radius;
    // current_ is cleared when the finished splash is still current, so handleTap and
    // handleTapCancel never reach an erased splash.
    if (current_ == raw) current_ = nullptr;
    disposeSplash(**it);
    splashes_.erase(it);
    // Rebuilding lets the next picture leave this splash out.
    setState();
  }

  std::shared_ptr<AnimationController> highlight_;
  Subscription highlightListener_;
  bool highlighted_ = false;
  std::vector<std::unique_ptr<Splash>> splashes_;
  Splash* current_ = nullptr;
};

}  // namespace

InkWell::InkWell(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<StateBase> InkWell::createState() const { return std::make_unique<InkWellState>(); }

// An explicit decoration wins over color, and with neither the Container gets no decoration.
WidgetPtr Ink::build(BuildContext&) const {
  std::optional<BoxDecoration> decoration = args_.decoration;
  if (!decoration && args_.color) decoration = BoxDecoration{.color = args_.color};
  return make<Container>({
      .padding = args_.padding,
      .decoration = decoration,
      .width = args_.width,
      .height = args_.height,
      .child = args_.child,
  });
}

}  // namespace ui
