#pragma once

#include <optional>
#include <string>

#include "ui/painting/basic_types.h"
#include "ui/painting/text_span.h"
#include "ui/painting/text_style.h"
#include "ui/widgets/framework.h"
#include "ui/widgets/render_object_widget.h"

namespace ui {

// The text style, alignment and line rules that Text widgets below use unless told otherwise.
class DefaultTextStyle : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    TextStyle style = {};
    std::optional<TextAlign> textAlign = {};
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    std::optional<int> maxLines = {};
    WidgetPtr child = {};
  };
  explicit DefaultTextStyle(Args args);
  // `style` merged onto the inherited style, the other fields replacing the inherited ones
  // where given.
  static WidgetPtr merge(BuildContext& context, Args args);

  const Args& args() const { return args_; }
  const TextStyle& style() const { return args_.style; }
  // The nearest one above `context`, or an empty default.
  static const DefaultTextStyle& of(BuildContext& context);
  bool updateShouldNotify(const InheritedWidget& oldWidget) const override;

 private:
  Args args_;
};

// A run of text in one style (merged onto the DefaultTextStyle), or a span tree.
class Text : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string data = {};
    std::optional<TextSpan> textSpan = {};  // instead of data: Text.rich
    std::optional<TextStyle> style = {};
    std::optional<TextAlign> textAlign = {};
    std::optional<TextDirection> textDirection = {};
    std::optional<bool> softWrap = {};
    std::optional<TextOverflow> overflow = {};
    std::optional<int> maxLines = {};
    std::optional<double> textScaleFactor = {};
  };
  explicit Text(Args args);
  // A Text of just `data`.
  static std::shared_ptr<const Text> plain(std::string data,
                                           std::optional<TextStyle> style = std::nullopt);

  const std::string& data() const { return args_.data; }
  const std::optional<TextStyle>& style() const { return args_.style; }
  const Args& args() const { return args_; }
  // What it shows, without styles.
  std::string plainText() const;
  WidgetPtr build(BuildContext& context) const override;

 private:
  Args args_;
};

// A span tree laid out as a paragraph; styles are used as given (no DefaultTextStyle).
class RichText : public LeafRenderObjectWidget {
 public:
  struct Args {
    KeyPtr key = {};
    TextSpan text = {};
    TextAlign textAlign = TextAlign::start;
    std::optional<TextDirection> textDirection = {};
    bool softWrap = true;
    TextOverflow overflow = TextOverflow::clip;
    double textScaleFactor = 1;
    std::optional<int> maxLines = {};
  };
  explicit RichText(Args args);
  const TextSpan& text() const { return args_.text; }
  const Args& args() const { return args_; }
  std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;
  void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;

 private:
  Args args_;
};

}  // namespace ui
