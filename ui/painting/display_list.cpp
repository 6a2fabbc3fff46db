/*
 * Records drawing calls into a DisplayList, storing each command with its device-space bounds,
 * whether it was drawn at the top (no save open and a pure translation), and that translation. A
 * stack of State entries carries the matrix and a conservative device-space clip box. For each
 * saveLayer without bounds it also holds the layer command's index and the content drawn into it,
 * which restore turns into that command's bounds. finish closes open saves and, when the list
 * draws picture layers, moves each costly run of top-level commands into a PictureLayer, reusing
 * one cached per thread for the same owner and run. It then resets the canvas so it can record
 * again.
 */
#include "ui/painting/display_list.h"

#include <cassert>
#include <cmath>
#include <unordered_map>

#include "ui/painting/layer.h"
#include "ui/painting/op_key.h"
#include "ui/painting/text_painter.h"

namespace ui {

// The base state is never popped, because restore and restoreToCount stop at one entry, so
// states_.back() is always valid.
Canvas::Canvas() : list_(std::make_unique<DisplayList>()) { states_.push_back({}); }

void Canvas::push(DisplayListOp op, const Rect& bounds) {
  list_->ops_.push_back(std::move(op));
  list_->opBounds_.push_back(bounds);
  const Matrix& m = getTotalMatrix();
  // A command is at the top only with no save open and a matrix whose linear part is identity;
  // only such commands can move into a run layer, where device bounds minus the origin give their
  // local ones.
  atTop_.push_back(states_.size() == 1 && m.xx == 1 && m.yy == 1 && m.xy == 0 && m.yx == 0);
  origins_.push_back(m.translationPart());
}

// Returns the clipped device-space area a command can touch, or an empty Rect when nothing shows;
// empty results widen neither the list's bounds nor any open layer's content.
Rect Canvas::include(const Rect& localRect) {
  Rect r = getTotalMatrix().transformRect(localRect);
  if (const auto& clip = states_.back().clip) r = r.intersect(*clip);
  if (r.isEmpty()) return {};
  list_->bounds_ = hasBounds_ ? list_->bounds_.expandToInclude(r) : r;
  hasBounds_ = true;
  // Every open unbounded layer on the stack grows, not only the innermost, since nested content
  // also lands in the enclosing layers.
  for (State& state : states_) {
    if (state.layerOp) {
      state.layerContent = state.layerContent ? state.layerContent->expandToInclude(r) : r;
    }
  }
  return r;
}

Rect Canvas::includeStroke(Rect localRect, const Paint& paint) {
  if (paint.style == PaintingStyle::stroke) {
    // Miter joins may reach further than half the width; a full width covers common shapes.
    localRect = localRect.inflate(std::max(paint.strokeWidth, 1.0));
  }
  return include(localRect);
}

void Canvas::save() {
  states_.push_back(states_.back());
  push(ops::Save{});
}

void Canvas::saveLayer(std::optional<Rect> bounds, double opacity) {
  states_.push_back(states_.back());
  if (bounds) {
    Rect r = getTotalMatrix().transformRect(*bounds);
    auto& clip = states_.back().clip;
    clip = clip ? clip->intersect(r) : r;
  }
  if (!bounds) {
    // ops_.size() here is the index that the SaveLayer pushed below takes, and restore later
    // rewrites that command's bounds.
    states_.back().layerOp = list_->ops_.size();
    states_.back().layerContent.reset();
    states_.back().layerHasSublayers = false;
  }
  push(ops::SaveLayer{bounds, opacity});
}

void Canvas::restore() {
  assert(states_.size() > 1 && "Canvas::restore without a matching save");
  if (states_.size() <= 1) return;
  // Copied before the pop because its layer fields are read afterwards.
  State closing = states_.back();
  states_.pop_back();
  // A layer drawn by reference may grow later without this list being recorded again, so a
  // group holding one keeps no bounds.
  if (closing.layerOp && !closing.layerHasSublayers) {
    auto& op = std::get<ops::SaveLayer>(list_->ops_[*closing.layerOp]);
    // Bounds are stored in the coordinates of the state the layer was opened in; e.g. under
    // translate(10, 20), content at (15, 25, 45, 65) becomes (5, 5, 35, 45), inflated by one to
    // (4, 4, 36, 46). With no inverse they stay as recorded.
    auto inverse = states_.back().matrix.inverted();
    if (!closing.layerContent) {
      // Nothing visible was drawn, so the layer gets empty bounds.
      op.bounds = Rect{};
    } else if (inverse) {
      op.bounds = inverse->transformRect(*closing.layerContent).inflate(1);
    }
  }
  push(ops::Restore{});
}

void Canvas::restoreToCount(int count) {
  // Counts below one are clamped, since the base state must stay.
  if (count < 1) count = 1;
  while (int(states_.size()) > count) restore();
}

void Canvas::translate(double dx, double dy) {
  // A zero move could add a Transform command, and any such command ends a run of top-level
  // commands in withRunsAsLayers.
  if (dx == 0 && dy == 0) return;
  transform(Matrix::translation(dx, dy));
}

void Canvas::scale(double sx, double sy) { transform(Matrix::scaling(sx, sy)); }

void Canvas::rotate(double radians) { transform(Matrix::rotation(radians)); }

void Canvas::transform(const Matrix& matrix) {
  states_.back().matrix.multiply(matrix);
  // Consecutive transforms fold into one command.
  if (!list_->ops_.empty()) {
    if (auto* last = std::get_if<ops::Transform>(&list_->ops_.back())) {
      last->matrix.multiply(matrix);
      return;
    }
  }
  push(ops::Transform{matrix});
}

void Canvas::clipRect(const Rect& rect, bool doAntiAlias) {
  // The tracked clip is the device-space bounding box of each clip shape, so it can only
  // over-estimate what is visible; it limits recorded bounds, not drawing.
  Rect r = getTotalMatrix().transformRect(rect);
  auto& clip = states_.back().clip;
  clip = clip ? clip->intersect(r) : r;
  push(ops::ClipRect{rect, doAntiAlias});
}

void Canvas::clipRRect(const RRect& rrect, bool doAntiAlias) {
  Rect r = getTotalMatrix().transformRect(rrect.rect);
  auto& clip = states_.back().clip;
  clip = clip ? clip->intersect(r) : r;
  push(ops::ClipRRect{rrect, doAntiAlias});
}

void Canvas::clipPath(const Path& path, bool doAntiAlias) {
  Rect r = getTotalMatrix().transformRect(path.getBounds());
  auto& clip = states_.back().clip;
  clip = clip ? clip->intersect(r) : r;
  push(ops::ClipPath{std::make_shared<const Path>(path), doAntiAlias});
}

std::optional<Rect> Canvas::localClipBounds() const {
  const auto& clip = states_.back().clip;
  if (!clip) return std::nullopt;
  auto inverse = getTotalMatrix().inverted();
  // A non-invertible matrix leaves no visible local area, so this returns an empty Rect, unlike
  // nullopt, which means unclipped.
  if (!inverse) return Rect{};
  return inverse->transformRect(*clip);
}

void Canvas::drawColor(Color color) {
  Rect bounds;
  if (const auto& clip = states_.back().clip) {
    // With a clip the fill covers exactly the clip box, which is already in device space, so
    // include's transform is skipped.
    list_->bounds_ = hasBounds_ ? list_->bounds_.expandToInclude(*clip) : *clip;
    hasBounds_ = true;
    bounds = *clip;
  } else {
    // An unclipped fill covers everything; record a huge bound.
    bounds = include(Rect{-1e9, -1e9, 1e9, 1e9});
  }
  push(ops::DrawColor{color}, bounds);
}

void Canvas::drawRect(const Rect& rect, const Paint& paint) {
  push(ops::DrawRect{rect, paint}, includeStroke(rect, paint));
}

void Canvas::drawRRect(const RRect& rrect, const Paint& paint) {
  push(ops::DrawRRect{rrect, paint}, includeStroke(rrect.rect, paint));
}

void Canvas::drawDRRect(const RRect& outer, const RRect& inner, const Paint& paint) {
  push(ops::DrawDRRect{outer, inner, paint}, includeStroke(outer.rect, paint));
}

void Canvas::drawCircle(Offset center, double radius, const Paint& paint) {
  // The oval is the circle's bounding square, e.g. centre (5, 5) and radius 3 give (2, 2, 8, 8).
  drawOval(Rect::fromCenter(center, radius * 2, radius * 2), paint);
}

void Canvas::drawOval(const Rect& oval, const Paint& paint) {
  push(ops::DrawOval{oval, paint}, includeStroke(oval, paint));
}

void Canvas::drawLine(Offset p1, Offset p2, const Paint& paint) {
  Rect r{std::min(p1.dx, p2.dx), std::min(p1.dy, p2.dy), std::max(p1.dx, p2.dx),
         std::max(p1.dy, p2.dy)};
  // Lines are inflated whatever the paint style, since a line has only a stroke.
  push(ops::DrawLine{p1, p2, paint}, include(r.inflate(std::max(paint.strokeWidth, 1.0))));
}

void Canvas::drawPath(const Path& path, const Paint& paint) {
  // The path is copied into shared storage so the recorded command owns it.
  drawPath(std::make_shared<const Path>(path), paint);
}

void Canvas::drawPath(std::shared_ptr<const Path> path, const Paint& paint) {
  assert(path && "Canvas::drawPath needs a path");
  Rect bounds = includeStroke(path->getBounds(), paint);
  push(ops::DrawPath{std::move(path), paint}, bounds);
}

void Canvas::drawArc(const Rect& oval, double startAngle, double sweepAngle, bool useCenter,
                     const Paint& paint) {
  Path path;
  // useCenter builds a closed wedge from the centre through the arc; otherwise only the arc's
  // curve is added.
  if (useCenter) {
    Offset c = oval.center();
    path.moveTo(c.dx, c.dy);
    path.arcTo(oval, startAngle, sweepAngle, false);
    path.close();
  } else {
    path.addArc(oval, startAngle, sweepAngle);
  }
  drawPath(path, paint);
}

void Canvas::drawImageRect(ImagePtr image, const Rect& src, const Rect& dst, const Paint& paint) {
  if (!image) return;
  push(ops::DrawImageRect{std::move(image), src, dst, paint}, include(dst));
}

void Canvas::drawImage(ImagePtr image, Offset offset, const Paint& paint) {
  if (!image) return;
  // The whole image at its own size, e.g. a 40×30 image at (5, 5) lands in (5, 5, 45, 35).
  Rect src = Rect::fromLTWH(0, 0, image->width(), image->height());
  drawImageRect(std::move(image), src, src.shift(offset), paint);
}

void Canvas::drawParagraph(std::shared_ptr<const ParagraphLayout> paragraph, Offset offset) {
  if (!paragraph) return;
  Rect bounds = include(paragraph->paintBounds().shift(offset));
  push(ops::DrawParagraph{std::move(paragraph), offset}, bounds);
}

void Canvas::drawBoxShadow(const RRect& rrect, Color color, double sigma) {
  if (color.alpha() == 0) return;
  // Bounds reach three sigmas past the box, e.g. sigma 4 widens each side by 12.
  push(ops::DrawBoxShadow{rrect, color, std::max(0.0, sigma)},
       include(rrect.rect.inflate(std::max(0.0, sigma) * 3)));
}

void Canvas::drawShadow(const Path& path, Color color, double elevation, bool transparentOccluder) {
  if (color.alpha() == 0 || elevation <= 0) return;
  // The ambient shadow blurs by half the elevation all round (three sigmas reach 1.5 times the
  // elevation); the key light's is 0.6 of it, half the elevation lower.
  Rect b = path.getBounds();
  // E.g. elevation 8 grows the path's bounds by 16 on the left, top and right and by 24 below.
  Rect bounds = include(Rect{b.left - elevation * 2, b.top - elevation * 2, b.right + elevation * 2,
                             b.bottom + elevation * 3});
  push(ops::DrawShadow{std::make_shared<const Path>(path), color, elevation, transparentOccluder,
                       std::nullopt},
       bounds);
}

void Canvas::drawShadow(const RRect& rrect, Color color, double elevation,
                        bool transparentOccluder) {
  // This early return repeats the path overload's: when that overload records nothing, the last
  // command is not a DrawShadow and std::get below would throw.
  if (color.alpha() == 0 || elevation <= 0) return;
  Path path;
  path.addRRect(rrect);
  drawShadow(path, color, elevation, transparentOccluder);
  std::get<ops::DrawShadow>(list_->ops_.back()).rrect = rrect;
}

void Canvas::drawLayer(std::shared_ptr<PictureLayer> layer, Offset offset) {
  if (!layer) return;
  Rect bounds;
  if (auto list = layer->displayList()) {
    // A layer with no list or an empty one records empty bounds and widens nothing.
    if (!list->isEmpty()) bounds = include(list->bounds().shift(offset));
  }
  // Marking the list makes finish turn its runs into layers; marking every open state keeps each
  // enclosing saveLayer's bounds unset at restore.
  list_->containsLayers_ = true;
  for (State& state : states_) state.layerHasSublayers = true;
  push(ops::DrawLayer{std::move(layer), offset}, bounds);
}

namespace {

// Commands worth a raster of their own: more than a plain fill.
bool isCostly(const DisplayListOp& op) {
  // Rects, rounded rects, lines and colour fills are not listed, so a run holding only those stays
  // inline.
  return std::holds_alternative<ops::DrawBoxShadow>(op) ||
         std::holds_alternative<ops::DrawShadow>(op) ||
         std::holds_alternative<ops::DrawParagraph>(op) ||
         std::holds_alternative<ops::DrawPath>(op) ||
         std::holds_alternative<ops::DrawImageRect>(op) ||
         std::holds_alternative<ops::DrawDRRect>(op) || std::holds_alternative<ops::DrawOval>(op);
}

// Commands that draw on their own, within given bounds.
bool drawsWithin(const DisplayListOp& op) {
  // Saves, restores, transforms and clips only change state for later commands, and nested layers
  // and colour fills are excluded too, so each of these ends a run.
  return !std::holds_alternative<ops::Save>(op) && !std::holds_alternative<ops::SaveLayer>(op) &&
         !std::holds_alternative<ops::Restore>(op) && !std::holds_alternative<ops::Transform>(op) &&
         !std::holds_alternative<ops::ClipRect>(op) &&
         !std::holds_alternative<ops::ClipRRect>(op) &&
         !std::holds_alternative<ops::ClipPath>(op) &&
         !std::holds_alternative<ops::DrawLayer>(op) && !std::holds_alternative<ops::DrawColor>(op);
}

// The layers made for runs of commands, by what their commands draw, while some list still
// draws them: a list recorded again with the same run (a parent repainted for a change
// elsewhere) gets the same layer back, with its raster. A live layer keeps the paragraphs and
// pictures its commands name alive, so their addresses in the key cannot be taken by others.
class RunLayers {
 public:
  std::shared_ptr<PictureLayer> find(std::uint64_t key, std::size_t count) {
    auto it = layers_.find(key);
    if (it == layers_.end()) return nullptr;
    auto layer = it->second.lock();
    // The command count guards against a different run hashing to the same key; a dead or
    // mismatched entry counts as a miss.
    if (!layer || layer->displayList()->ops().size() != count) return nullptr;
    return layer;
  }
  void add(std::uint64_t key, const std::shared_ptr<PictureLayer>& layer) {
    // Forget the layers gone since the map last doubled.
    if (layers_.size() >= 2 * sweptSize_ + 64) {
      std::erase_if(layers_, [](const auto& entry) { return entry.second.expired(); });
      sweptSize_ = layers_.size();
    }
    layers_[key] = layer;
  }

 private:
  // Weak pointers, so the map never keeps a layer alive; only the lists drawing it do.
  std::unordered_map<std::uint64_t, std::weak_ptr<PictureLayer>> layers_;
  std::size_t sweptSize_ = 0;
};

RunLayers& runLayers() {
  // thread_local gives each recording thread its own map, so no lock is taken.
  thread_local RunLayers layers;
  return layers;
}

}  // namespace

std::unique_ptr<DisplayList> Canvas::withRunsAsLayers(std::unique_ptr<DisplayList> list,
                                                      const void* owner) const {
  auto out = std::make_unique<DisplayList>();
  // The bounds carry over, since the layers are drawn at offset zero where their commands were.
  out->bounds_ = list->bounds_;
  out->containsLayers_ = true;
  auto& ops = list->ops_;
  const std::size_t n = ops.size();
  auto keep = [&](std::size_t i) {
    out->ops_.push_back(std::move(ops[i]));
    out->opBounds_.push_back(list->opBounds_[i]);
  };
  std::size_t i = 0;
  int runs = 0;
  while (i < n) {
    // Commands under a save or a non-translation matrix, and those that only change state, are
    // copied across as they are.
    if (!atTop_[i] || !drawsWithin(ops[i])) {
      keep(i++);
      continue;
    }
    // The run of commands drawn at the top, under one move.
    std::size_t end = i;
    bool costly = false;
    Rect bounds;
    bool hasBounds = false;
    while (end < n && atTop_[end] && drawsWithin(ops[end]) && origins_[end] == origins_[i]) {
      costly = costly || isCostly(ops[end]);
      if (!list->opBounds_[end].isEmpty()) {
        bounds = hasBounds ? bounds.expandToInclude(list->opBounds_[end]) : list->opBounds_[end];
        hasBounds = true;
      }
      ++end;
    }
    // Runs with nothing costly, or whose commands all had empty bounds, stay inline.
    if (!costly || !hasBounds) {
      while (i < end) keep(i++);
      continue;
    }
    // Drawn at offset zero under the same move, so its commands keep their coordinates; its
    // bounds are the run's, moved back into them.
    // Found again only for the same owner and place among its runs, so that a layer is drawn
    // once in a frame.
    Hasher key(40);
    // The run index counts only costly, bounded runs in order, so the same run in the same place
    // of the same owner hashes alike across recordings.
    key.add(owner).add(runs++);
    for (std::size_t k = i; k < end; ++k) key.add(std::visit(OpKey{}, ops[k]).value());
    // A null owner never looks up or stores a layer, so each finish builds fresh ones.
    std::shared_ptr<PictureLayer> layer = owner ? runLayers().find(key.value(), end - i) : nullptr;
    if (layer) {
      // On a hit the run's commands are left behind in the old list, which is discarded; the
      // cached layer's own commands are drawn instead.
      i = end;
    } else {
      const Offset origin = origins_[i];
      auto run = std::make_unique<DisplayList>();
      for (; i < end; ++i) {
        run->ops_.push_back(std::move(ops[i]));
        const Rect& b = list->opBounds_[i];
        // Device bounds minus the origin give local ones, e.g. origin (100, 50) turns (110, 60,
        // 130, 80) into (10, 10, 30, 30); empty bounds stay as they are.
        run->opBounds_.push_back(b.isEmpty() ? b : b.shift(-origin));
      }
      run->bounds_ = bounds.shift(-origin);
      layer = std::make_shared<PictureLayer>();
      layer->setDisplayList(std::move(run));
      if (owner) runLayers().add(key.value(), layer);
    }
    out->ops_.push_back(ops::DrawLayer{std::move(layer), Offset::zero()});
    // The layer command keeps the run's device bounds, like the commands it replaces.
    out->opBounds_.push_back(bounds);
  }
  return out;
}

std::shared_ptr<const DisplayList> Canvas::finish(const void* owner) {
  assert(states_.size() == 1 && "Canvas::finish with unbalanced save/restore");
  // When asserts are off this closes saves left open, so restore still writes their layer bounds.
  restoreToCount(1);
  std::unique_ptr<DisplayList> list = std::move(list_);
  // withRunsAsLayers reads atTop_ and origins_, so it must run before they are cleared below.
  if (list->containsLayers_) list = withRunsAsLayers(std::move(list), owner);
  std::shared_ptr<const DisplayList> done(std::move(list));
  // All per-recording state is reset together; atTop_ and origins_ run parallel to the list's
  // commands and would misalign with the new list if left.
  list_ = std::make_unique<DisplayList>();
  hasBounds_ = false;
  states_.assign(1, State{});
  atTop_.clear();
  origins_.clear();
  return done;
}

}  // namespace ui
