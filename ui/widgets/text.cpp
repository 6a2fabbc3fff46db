/*
 * Resolves text styling in two steps. DefaultTextStyle carries an inherited style and line rules
 * down the tree, and Text merges its own optional fields onto them before building a RichText,
 * which passes the resolved values to a RenderParagraph. For each field, Text's own value wins,
 * then the DefaultTextStyle's, then a fixed fallback; the scale factor falls back to the
 * MediaQuery's, and RichText takes the text direction from Directionality when none is set.
 */
#include "ui/widgets/text.h"

#include "ui/rendering/render_paragraph.h"
#include "ui/widgets/media_query.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// DefaultTextStyle

DefaultTextStyle::DefaultTextStyle(Args args)
    : InheritedWidget(args.key, args.child), args_(std::move(args)) {
  // The InheritedWidget base already holds the child, so the stored args keep only the style
  // fields.
  args_.child = nullptr;
}

const DefaultTextStyle& DefaultTextStyle::of(BuildContext& context) {
  // Built on the first call and shared; it is returned when no DefaultTextStyle is above, so
  // callers always get a reference.
  static const auto kFallback = make<DefaultTextStyle>({});
  const DefaultTextStyle* found = context.dependOnInheritedWidgetOfExactType<DefaultTextStyle>();
  return found ? *found : *kFallback;
}

// Starts from a copy of the parent's args, so fields that are not overridden stay inherited.
WidgetPtr DefaultTextStyle::merge(BuildContext& context, Args args) {
  const DefaultTextStyle& parent = of(context);
  Args merged = parent.args_;
  merged.key = std::move(args.key);
  merged.style = parent.args_.style.merge(args.style);
  if (args.textAlign) merged.textAlign = args.textAlign;
  // softWrap and overflow are plain values, not optionals, so they always replace the parent's:
  // merging with default args gives true and clip even under a parent with softWrap false.
  merged.softWrap = args.softWrap;
  merged.overflow = args.overflow;
  if (args.maxLines) merged.maxLines = args.maxLines;
  merged.child = std::move(args.child);
  return make<DefaultTextStyle>(std::move(merged));
}

// Dependents rebuild only when a field that Text reads changes; key and child are not compared.
bool DefaultTextStyle::updateShouldNotify(const InheritedWidget& oldWidget) const {
  const auto& old = static_cast<const DefaultTextStyle&>(oldWidget).args_;
  return old.style != args_.style || old.textAlign != args_.textAlign ||
         old.softWrap != args_.softWrap || old.overflow != args_.overflow ||
         old.maxLines != args_.maxLines;
}

// ---------------------------------------------------------------------------------------------
// Text

Text::Text(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}

std::shared_ptr<const Text> Text::plain(std::string data, std::optional<TextStyle> style) {
  return make<Text>({.data = std::move(data), .style = std::move(style)});
}

std::string Text::plainText() const {
  // With a span, `data` is ignored.
  return args_.textSpan ? args_.textSpan->toPlainText() : args_.data;
}

WidgetPtr Text::build(BuildContext& context) const {
  const DefaultTextStyle& defaults = DefaultTextStyle::of(context);
  TextStyle style = defaults.style().merge(args_.style);
  TextSpan span;
  // The given span becomes the only child of an empty root that carries the merged style, so the
  // defaults sit above the span's own styles.
  if (args_.textSpan) {
    span = TextSpan{.text = "", .style = style, .children = {*args_.textSpan}};
  } else {
    span = TextSpan{.text = args_.data, .style = style, .children = {}};
  }
  const MediaQueryData* media = MediaQuery::maybeOf(context);
  // For example, textAlign is Text's if set, else the DefaultTextStyle's, else start; maxLines is
  // Text's if set, else the default's, which may itself be unset.
  return make<RichText>({
      .text = std::move(span),
      .textAlign = args_.textAlign.value_or(defaults.args().textAlign.value_or(TextAlign::start)),
      .textDirection = args_.textDirection,
      .softWrap = args_.softWrap.value_or(defaults.args().softWrap),
      .overflow = args_.overflow.value_or(defaults.args().overflow),
      .textScaleFactor = args_.textScaleFactor.value_or(media ? media->textScaleFactor : 1.0),
      .maxLines = args_.maxLines ? args_.maxLines : defaults.args().maxLines,
  });
}

// ---------------------------------------------------------------------------------------------
// RichText

RichText::RichText(Args args) : LeafRenderObjectWidget(args.key), args_(std::move(args)) {}

std::unique_ptr<RenderObject> RichText::createRenderObject(BuildContext& context) const {
  return std::make_unique<RenderParagraph>(
      args_.text, args_.textAlign, args_.textDirection.value_or(Directionality::of(context)),
      args_.softWrap, args_.overflow, args_.textScaleFactor, args_.maxLines);
}

// Every field is pushed on each update, and the direction is resolved again, so a change of
// Directionality reaches the paragraph.
void RichText::updateRenderObject(BuildContext& context, RenderObject& renderObject) const {
  auto& paragraph = static_cast<RenderParagraph&>(renderObject);
  paragraph.setText(args_.text);
  paragraph.setTextAlign(args_.textAlign);
  paragraph.setTextDirection(args_.textDirection.value_or(Directionality::of(context)));
  paragraph.setSoftWrap(args_.softWrap);
  paragraph.setOverflow(args_.overflow);
  paragraph.setTextScaleFactor(args_.textScaleFactor);
  paragraph.setMaxLines(args_.maxLines);
}

}  // namespace ui
