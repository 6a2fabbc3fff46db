/*
 * Wraps raw pointer events in a render-object widget and builds tap and drag recognition on top of
 * it. Listener copies its handlers and hit-test behavior onto a RenderPointerListener when the
 * render object is made and on every update. GestureDetector's state keeps one recognizer for each
 * kind of gesture the widget asks for. Its Listener's pointer-down handler hands each press to all
 * of them. The recognizers call back into the state, which looks up the current widget's callback
 * at that moment and runs it, sending failures to the build owner.
 */
#include "ui/widgets/gesture_detector.h"

#include "ui/gestures/monodrag.h"
#include "ui/rendering/proxy_box.h"

namespace ui {
Listener::Listener(Args args)
    : SingleChildRenderObjectWidget(args.key, args.child), args_(std::move(args)) {}

std::unique_ptr<RenderObject> Listener::createRenderObject(BuildContext& context) const {
  // Only the behavior goes to the constructor; updateRenderObject sets the handlers, so creation
  // and update assign them in one place.
  auto render = std::make_unique<RenderPointerListener>(args_.behavior);
  updateRenderObject(context, *render);
  return render;
}

void Listener::updateRenderObject(BuildContext&, RenderObject& renderObject) const {
  // The cast relies on the render object having been made by createRenderObject above.
  auto& render = static_cast<RenderPointerListener&>(renderObject);
  render.setBehavior(args_.behavior);
  render.onPointerDown = args_.onPointerDown;
  render.onPointerMove = args_.onPointerMove;
  render.onPointerUp = args_.onPointerUp;
  render.onPointerCancel = args_.onPointerCancel;
  render.onPointerSignal = args_.onPointerSignal;
}

// ---------------------------------------------------------------------------------------------
// GestureDetector

namespace {

class GestureDetectorState : public State<GestureDetector> {
 public:
  void initState() override { syncRecognizers(); }
  void didUpdateWidget(const GestureDetector&) override { syncRecognizers(); }
  void dispose() override {
    // The recognizers' callbacks capture this state, so the recognizers are released here, before
    // the state itself goes.
    tap_.reset();
    vertical_.reset();
    horizontal_.reset();
    pan_.reset();
  }

  WidgetPtr build(BuildContext&) override {
    const auto& a = widget().args();
    HitTestBehavior behavior =
        a.behavior.value_or(a.child ? HitTestBehavior::deferToChild : HitTestBehavior::opaque);
    // Only pointer-down is listened for: after addPointer, each recognizer follows the rest of
    // that pointer's events itself.
    return make<Listener>({
        .onPointerDown = [this](const PointerEvent& down) { addPointer(down); },
        .behavior = behavior,
        .child = a.child,
    });
  }

 private:
  // Runs a gesture callback; a failure is reported, not passed back into the gesture machinery.
  template <class F, class... A>
  void invoke(const F& callback, const char* name, const A&... args) {
    if (!callback) return;
    try {
      callback(args...);
    } catch (...) {
      // The failure goes to the owner only while the state is mounted and its element has an
      // owner; otherwise the exception is rethrown to the caller.
      if (BuildOwner* owner = mounted() ? context().owner() : nullptr) {
        owner->reportError(
            {std::current_exception(), "gesture library", std::string("handling ") + name});
      } else {
        throw;
      }
    }
  }

  void addPointer(const PointerEvent& down) {
    if (tap_) tap_->addPointer(down);
    if (vertical_) vertical_->addPointer(down);
    if (horizontal_) horizontal_->addPointer(down);
    if (pan_) pan_->addPointer(down);
  }

  using Args = GestureDetector::Args;
  // The member pointers pick which four Args callbacks this recognizer serves, so one body handles
  // vertical, horizontal and pan drags.
  template <class R>
  void syncDrag(std::unique_ptr<R>& recognizer, bool wanted,
                std::function<void(const DragStartDetails&)> Args::*start,
                std::function<void(const DragUpdateDetails&)> Args::*update,
                std::function<void(const DragEndDetails&)> Args::*end,
                std::function<void()> Args::*cancel) {
    if (!wanted) {
      recognizer.reset();
      return;
    }
    // An existing recognizer is kept as it is, so a drag in progress survives a widget update; its
    // callbacks already read the current widget's args when they fire.
    if (recognizer) return;
    recognizer = std::make_unique<R>();
    recognizer->onStart = [this, start](const DragStartDetails& d) {
      invoke(widget().args().*start, "a drag start", d);
    };
    recognizer->onUpdate = [this, update](const DragUpdateDetails& d) {
      invoke(widget().args().*update, "a drag update", d);
    };
    recognizer->onEnd = [this, end](const DragEndDetails& d) {
      invoke(widget().args().*end, "a drag end", d);
    };
    recognizer->onCancel = [this, cancel] { invoke(widget().args().*cancel, "a drag cancel"); };
  }

  // Makes the recognizers the callbacks call for; they read the current widget's callbacks when
  // they fire.
  void syncRecognizers() {
    const auto& a = widget().args();
    bool wantsTap = a.onTap || a.onTapDown || a.onTapUp || a.onTapCancel;
    // A recognizer is made only when a tap callback first appears and is dropped when none is
    // left; if one is wanted and already exists, nothing changes.
    if (wantsTap && !tap_) {
      tap_ = std::make_unique<TapGestureRecognizer>();
      tap_->onTapDown = [this](const TapDownDetails& d) {
        invoke(widget().args().onTapDown, "a tap down", d);
      };
      tap_->onTapUp = [this](const TapUpDetails& d) {
        invoke(widget().args().onTapUp, "a tap up", d);
      };
      tap_->onTap = [this] { invoke(widget().args().onTap, "a tap"); };
      tap_->onTapCancel = [this] { invoke(widget().args().onTapCancel, "a tap cancel"); };
    } else if (!wantsTap) {
      tap_.reset();
    }
    syncDrag(vertical_,
             a.onVerticalDragStart || a.onVerticalDragUpdate || a.onVerticalDragEnd ||
                 a.onVerticalDragCancel,
             &Args::onVerticalDragStart, &Args::onVerticalDragUpdate, &Args::onVerticalDragEnd,
             &Args::onVerticalDragCancel);
    syncDrag(horizontal_,
             a.onHorizontalDragStart || a.onHorizontalDragUpdate || a.onHorizontalDragEnd ||
                 a.onHorizontalDragCancel,
             &Args::onHorizontalDragStart, &Args::onHorizontalDragUpdate,
             &Args::onHorizontalDragEnd, &Args::onHorizontalDragCancel);
    syncDrag(pan_, a.onPanStart || a.onPanUpdate || a.onPanEnd || a.onPanCancel, &Args::onPanStart,
             &Args::onPanUpdate, &Args::onPanEnd, &Args::onPanCancel);
  }

  std::unique_ptr<TapGestureRecognizer> tap_;
  std::unique_ptr<VerticalDragGestureRecognizer> vertical_;
  std::unique_ptr<HorizontalDragGestureRecognizer> horizontal_;
  std::unique_ptr<PanGestureRecognizer> pan_;
};

}  // namespace

GestureDetector::GestureDetector(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<StateBase> GestureDetector::createState() const {
  return std::make_unique<GestureDetectorState>();
}

}  // namespace ui
