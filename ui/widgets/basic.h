#pragma once

#include <functional>
#include <optional>

#include "ui/foundation/color.h"
#include "ui/foundation/geometry.h"
#include "ui/foundation/matrix.h"
#include "ui/painting/basic_types.h"
#include "ui/painting/decoration.h"
#include "ui/painting/paint.h"
#include "ui/rendering/box_constraints.h"
#include "ui/rendering/proxy_box.h"
#include "ui/rendering/render_flex.h"
#include "ui/rendering/render_stack.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// Insets its child by `padding`.
class Padding : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    EdgeInsets padding = {};
    WidgetPtr child = {};
  };
  explicit Padding(Args args);
  const EdgeInsets& padding() const { return padding_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  EdgeInsets padding_;
};

// Places its child by `alignment`; as big as allowed, or the child's size times the factors.
class Align : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Alignment alignment = Alignment::center();
    std::optional<double> widthFactor = {};
    std::optional<double> heightFactor = {};
    WidgetPtr child = {};
  };
  explicit Align(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Alignment alignment_;
  std::optional<double> widthFactor_;
  std::optional<double> heightFactor_;
};

// Centres its child.
class Center : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<double> widthFactor = {};
    std::optional<double> heightFactor = {};
    WidgetPtr child = {};
  };
  explicit Center(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// Adds constraints to those its parent gives.
class ConstrainedBox : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    BoxConstraints constraints = {};
    WidgetPtr child = {};
  };
  explicit ConstrainedBox(Args args);
  const BoxConstraints& constraints() const { return constraints_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  BoxConstraints constraints_;
};

// A box of a given width and/or height (as big as allowed for infinity, as the child otherwise).
class SizedBox : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    WidgetPtr child = {};
  };
  explicit SizedBox(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  // As big as the parent allows.
  static WidgetPtr expand(WidgetPtr child = nullptr);
  // Nothing, taking no space: one shared instance.
  static WidgetPtr shrink();
  WidgetPtr build(BuildContext& context) const override;
  std::optional<double> width() const { return args_.width; }
  std::optional<double> height() const { return args_.height; }

 private:
  Args args_;
};

// Sizes its child to a fraction of the space it is given.
class FractionallySizedBox : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Alignment alignment = Alignment::center();
    std::optional<double> widthFactor = {};
    std::optional<double> heightFactor = {};
    WidgetPtr child = {};
  };
  explicit FractionallySizedBox(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// Sizes its child to `aspectRatio` (width / height) within the constraints.
class AspectRatio : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double aspectRatio = 1;
    WidgetPtr child = {};
  };
  explicit AspectRatio(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  double aspectRatio_;
};

// Lays its children out in a row or column (see Row and Column).
class Flex : public MultiChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Axis direction = Axis::vertical;
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
    MainAxisSize mainAxisSize = MainAxisSize::max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    VerticalDirection verticalDirection = VerticalDirection::down;
    std::optional<TextDirection> textDirection = {};
    std::optional<TextBaseline> textBaseline = {};
    WidgetList children = {};
  };
  explicit Flex(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// What a Row and a Column take: the settings of a Flex whose direction they fix.
struct LinearFlexArgs {
  KeyPtr key = {};
  MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
  MainAxisSize mainAxisSize = MainAxisSize::max;
  CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
  VerticalDirection verticalDirection = VerticalDirection::down;
  std::optional<TextDirection> textDirection = {};
  std::optional<TextBaseline> textBaseline = {};
  WidgetList children = {};
};

// Children side by side, left to right.
class Row : public StatelessWidget {
 public:
  using Args = LinearFlexArgs;
  explicit Row(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// Children one under the other.
class Column : public StatelessWidget {
 public:
  using Args = LinearFlexArgs;
  explicit Column(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// A child of a Row, Column or Flex that takes a share (`flex`) of the free space; `fit` tight
// makes it fill its share.
class Flexible : public ParentDataWidget {
 public:
  struct Args {
    KeyPtr key = {};
    int flex = 1;
    FlexFit fit = FlexFit::loose;
    WidgetPtr child = {};
  };
  explicit Flexible(Args args);
  int flex() const { return flex_; }
  FlexFit fit() const { return fit_; }
  void applyParentData(RenderObject& renderObject) const override;

 private:
  int flex_;
  FlexFit fit_;
};

// A Flexible that fills its share.
class Expanded : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    int flex = 1;
    WidgetPtr child = {};
  };
  explicit Expanded(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// Empty space that takes a share of a Row's or Column's free space.
class Spacer : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    int flex = 1;
  };
  explicit Spacer(Args args) : StatelessWidget(args.key), flex_(args.flex) {}
  WidgetPtr build(BuildContext& context) const override;

 private:
  int flex_;
};

// Children on top of each other; positioned children placed by their edges.
class Stack : public MultiChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Alignment alignment = Alignment::topLeft();
    StackFit fit = StackFit::loose;
    Clip clipBehavior = Clip::hardEdge;
    WidgetList children = {};
  };
  explicit Stack(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Alignment alignment_;
  StackFit fit_;
  Clip clipBehavior_;
};

// Places a child of a Stack by its edges (and size).
class Positioned : public ParentDataWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::optional<double> left = {};
    std::optional<double> top = {};
    std::optional<double> right = {};
    std::optional<double> bottom = {};
    std::optional<double> width = {};
    std::optional<double> height = {};
    WidgetPtr child = {};
  };
  explicit Positioned(Args args);
  // Stretched over the whole stack (less the given insets).
  static WidgetPtr fill(WidgetPtr child, double left = 0, double top = 0, double right = 0,
                        double bottom = 0);
  void applyParentData(RenderObject& renderObject) const override;

 private:
  Args args_;
};

// Paints a decoration behind (or in front of) its child.
class DecoratedBox : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    BoxDecoration decoration = {};
    DecorationPosition position = DecorationPosition::background;
    WidgetPtr child = {};
  };
  explicit DecoratedBox(Args args);
  const BoxDecoration& decoration() const { return decoration_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  BoxDecoration decoration_;
  DecorationPosition position_;
};

// Fills its area with a colour behind its child.
class ColoredBox : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Color color = {};
    WidgetPtr child = {};
  };
  explicit ColoredBox(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}
  WidgetPtr build(BuildContext& context) const override;
  Color color() const { return args_.color; }

 private:
  Args args_;
};

// Clips its child to a rounded rectangle (anti-aliased by default).
class ClipRRect : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    BorderRadius borderRadius = {};
    Clip clipBehavior = Clip::antiAlias;
    WidgetPtr child = {};
  };
  explicit ClipRRect(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  BorderRadius borderRadius_;
  Clip clipBehavior_;
};

// Clips its child to its box.
class ClipRect : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Clip clipBehavior = Clip::hardEdge;
    WidgetPtr child = {};
  };
  explicit ClipRect(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Clip clipBehavior_;
};

// Paints its child at `opacity` (0 hides it; it still takes hits).
class Opacity : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    double opacity = 1;
    WidgetPtr child = {};
  };
  explicit Opacity(Args args);
  double opacity() const { return opacity_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  double opacity_;
};

// Paints (and hit tests) its child through a transform about `alignment` of its box (or from
// `origin`).
class Transform : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Matrix transform = {};
    std::optional<Alignment> alignment = {};
    Offset origin = {};
    bool transformHitTests = true;
    WidgetPtr child = {};
  };
  explicit Transform(Args args);
  static WidgetPtr scale(double scale, WidgetPtr child, Alignment alignment = Alignment::center());
  static WidgetPtr rotate(double radians, WidgetPtr child,
                          Alignment alignment = Alignment::center());
  static WidgetPtr translate(Offset offset, WidgetPtr child);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

// Moves its child by `translation` times the child's size.
class FractionalTranslation : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    Offset translation = {};
    bool transformHitTests = true;
    WidgetPtr child = {};
  };
  explicit FractionalTranslation(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Offset translation_;
  bool transformHitTests_;
};

// Lays out its child but neither paints it nor lets it take hits while `offstage`; it then takes
// no space.
class Offstage : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    bool offstage = true;
    WidgetPtr child = {};
  };
  explicit Offstage(Args args);
  bool offstage() const { return offstage_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  bool offstage_;
};

// Its child, invisible to hit tests while `ignoring` (what is below takes the hits).
class IgnorePointer : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    bool ignoring = true;
    WidgetPtr child = {};
  };
  explicit IgnorePointer(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  bool ignoring_;
};

// Takes the hits meant for its child while `absorbing` (nothing below gets them).
class AbsorbPointer : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    bool absorbing = true;
    WidgetPtr child = {};
  };
  explicit AbsorbPointer(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  bool absorbing_;
};

// Paints its child into a layer of its own, cached between frames.
class RepaintBoundary : public SingleChildRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetPtr child = {};
  };
  explicit RepaintBoundary(Args args);
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
};

// Whether the tickers below may tick: off for routes hidden under an opaque one.
class TickerMode : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    bool enabled = true;
    WidgetPtr child = {};
  };
  explicit TickerMode(Args args);
  bool enabled() const { return enabled_; }
  // True unless a TickerMode above says otherwise.
  static bool of(BuildContext& context);
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override;

 private:
  bool enabled_;
};

}  // namespace ui
