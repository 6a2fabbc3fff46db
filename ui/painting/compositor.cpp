#include "ui/painting/compositor.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "ui/painting/display_list.h"
#include "ui/painting/layer.h"
#include "ui/painting/op_key.h"
#include "ui/painting/path.h"
#include "ui/painting/raster_threads.h"

namespace ui {

namespace {

// A layer is drawn from its raster once it has shown the same content in this many frames.
constexpr int kFramesBeforeRaster = 3;
// More damage rectangles than this are drawn as their bounds: a clip of many rectangles costs more
// than the few pixels it spares.
constexpr std::size_t kMaxDamageRects = 16;
// Device pixels added around every thing's bounds: anti-aliasing and the rounding of blurred
// masks to whole pixels may reach a little past the recorded area.
constexpr int kBoundsSlack = 2;
// How many different shifts a frame weighs at most.
constexpr std::size_t kMaxShiftVotes = 32;
// A region drawn again of fewer pixels than this (half a phone's surface) is drawn on one
// thread: a scroll's strips or a video's new picture cost too little to share, and the threads
// would cost more to wake than they save.
constexpr std::int64_t kMinBandedPixels = 1170 * 2532 / 2;
// The fewest pixels a band of a region drawn on several threads has.
constexpr std::int64_t kMinBandPixels = 64 * 1024;
// The most threads a frame is drawn on, the caller's included.
constexpr int kMaxRasterThreads = 4;

bool contains(const Rect& outer, const PixelRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}
PixelRect shifted(const PixelRect& r, int dx, int dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}
std::int64_t areaOf(const PixelRect& r) {
  return r.isEmpty() ? 0 : std::int64_t(r.width()) * r.height();
}
// Device positions are told apart in steps far finer than any rasteriser resolves, so that
// rounding noise does not tell equal places apart.
std::int64_t finePosition(double v) { return std::llround(v * 1048576.0); }
// A whole device pixel near `v`, and what is left of `v` past it, in those steps.
int anchorOf(double v) { return int(std::clamp(std::lround(v), -(1l << 28), 1l << 28)); }
std::int64_t fractionPast(double v, int anchor) { return finePosition(v - anchor); }

// The scene walk --------------------------------------------------------------------------------

// Turns a frame's display lists into the ordered things it draws. Layers that hold commands only
// are one thing each (from their raster or replayed, as planned here for the frame); layers that
// draw other layers are walked into. A group (saveLayer) is one thing made of all it holds, since
// its content is composited as a whole.
class SceneWalker {
 public:
  SceneWalker(std::uint64_t frame, PixelRect surface,
              std::vector<std::shared_ptr<const DisplayList>>& walked)
      : frame_(frame), surface_(surface), walked_(walked) {
    states_.push_back({Matrix{}, surface, 0, false, -1});
  }

  void walk(const std::shared_ptr<const DisplayList>& list, const Matrix& base) {
    walked_.push_back(list);
    const std::size_t depth = states_.size();
    states_.push_back(states_.back());
    states_.back().matrix = base;
    states_.back().group = false;
    const auto& ops = list->ops();
    const auto& bounds = list->opBounds();
    for (std::size_t i = 0; i < ops.size(); ++i) {
      const DisplayListOp& op = ops[i];
      if (std::holds_alternative<ops::Save>(op)) {
        states_.push_back(states_.back());
        states_.back().group = false;
      } else if (const auto* layer = std::get_if<ops::SaveLayer>(&op)) {
        openGroup(*layer);
      } else if (std::holds_alternative<ops::Restore>(op)) {
        if (states_.size() > depth + 1) restore();
      } else if (const auto* t = std::get_if<ops::Transform>(&op)) {
        states_.back().matrix = states_.back().matrix * t->matrix;
      } else if (const auto* layer = std::get_if<ops::DrawLayer>(&op)) {
        drawLayer(*layer);
      } else if (isClip(op)) {
        State& s = states_.back();
        const Hasher shape = std::visit(OpKey{}, op);
        const Rect local = clipBounds(op);
        const auto* rrect = std::get_if<ops::ClipRRect>(&op);
        const bool isRect =
            (std::holds_alternative<ops::ClipRect>(op) || (rrect && rrect->rrect.isRect())) &&
            isAxisAligned(s.matrix);
        clips_.push_back(
            {shape.value(), s.matrix, s.matrix.transformRect(local), isRect, s.clipNode});
        s.clipNode = int(clips_.size()) - 1;
        s.clip = s.clip.intersect(deviceBounds(s.matrix, local));
        s.clipKey = Hasher(shape).add(s.clipKey).add(s.matrix).value();
      } else {
        const State& s = states_.back();
        if (!drawnYet_) {
          drawnYet_ = true;
          firstCoversSurface_ = groups_.empty() && coversSurface(op, s);
        }
        const PixelRect unclipped = deviceBounds(base, bounds[i]).inflate(kBoundsSlack);
        const PixelRect area = unclipped.intersect(s.clip);
        if (area.isEmpty()) continue;
        const std::uint64_t shape = std::visit(OpKey{}, op).value();
        Compositor::SceneItem item{Hasher(shape).add(s.matrix).add(s.clipKey).value(), area};
        if (groups_.empty()) {
          item.anchorX = anchorOf(s.matrix.x0);
          item.anchorY = anchorOf(s.matrix.y0);
          Hasher relative(41);
          relative.add(shape).add(s.matrix.xx).add(s.matrix.yx).add(s.matrix.xy).add(s.matrix.yy);
          relative.add(std::uint64_t(fractionPast(s.matrix.x0, item.anchorX)));
          relative.add(std::uint64_t(fractionPast(s.matrix.y0, item.anchorY)));
          addClips(relative, item.rectClip, s.clipNode, unclipped, item.anchorX, item.anchorY);
          item.relativeKey = relative.value();
          item.clip = s.clip;
          describeFill(item, op, s);
        }
        emit(item);
      }
    }
    // Whatever the list left open closes with it.
    while (states_.size() > depth + 1) restore();
    states_.pop_back();
  }

  std::vector<Compositor::SceneItem> takeItems() { return std::move(items_); }
  // The layers drawn from their rasters, where and through what.
  struct RasterDrawn {
    PictureLayer* layer;
    Matrix matrix;
    PixelRect bounds;
  };
  std::vector<RasterDrawn> takeRasters() { return std::move(rasters_); }
  // Whether the first thing the frame draws paints every pixel of the surface with opaque
  // paint (a screen's background), so that nothing needs clearing beneath it.
  bool firstCoversSurface() const { return firstCoversSurface_; }
  // Whether a layer was placed on the nearest whole pixel instead of its exact place.
  bool snapped() const { return snapped_; }

 private:
  struct State {
    Matrix matrix;          // the current coordinates to device pixels
    PixelRect clip;         // device bounds of the clip
    std::uint64_t clipKey;  // the clips in effect, with their transforms
    bool group;             // opened by a saveLayer
    int clipNode = -1;      // the innermost clip in `clips_`
  };
  // One clip of the chain each state is drawn in.
  struct ClipNode {
    std::uint64_t opKey;  // its shape, in the coordinates it was given in
    Matrix matrix;        // those coordinates to device pixels
    Rect device;          // its device bounds
    bool isRect;          // an axis-aligned rectangle: `device` is all of it
    int parent;
  };
  struct Group {
    Hasher key;
    PixelRect bounds;
  };

  bool coversSurface(const DisplayListOp& op, const State& s) const {
    if (s.clipKey != 0 || s.clip != surface_) return false;
    // A colour, a rectangle, or a rounded one with square corners (a material's background).
    const auto fill = plainFill(op, s.matrix);
    return fill && fill->first.alpha() == 255 && fill->second == surface_;
  }
  static bool isAxisAligned(const Matrix& m) { return m.xy == 0 && m.yx == 0; }

  // Adds the clips that may cut what a thing draws within `area`, relative to its anchor, and
  // gathers the rectangular ones into `rectClip`.
  void addClips(Hasher& h, Rect& rectClip, int node, const PixelRect& area, int anchorX,
                int anchorY) const {
    for (; node >= 0; node = clips_[std::size_t(node)].parent) {
      const ClipNode& c = clips_[std::size_t(node)];
      if (c.isRect) {
        if (!contains(c.device, area)) rectClip = rectClip.intersect(c.device);
        continue;
      }
      h.add(c.opKey).add(c.matrix.xx).add(c.matrix.yx).add(c.matrix.xy).add(c.matrix.yy);
      h.add(std::uint64_t(fractionPast(c.matrix.x0, anchorX)));
      h.add(std::uint64_t(fractionPast(c.matrix.y0, anchorY)));
    }
  }

  // A fill of one plain colour: its colour and the device pixels it covers whole, clips aside.
  std::optional<std::pair<Color, PixelRect>> plainFill(const DisplayListOp& op,
                                                       const Matrix& m) const {
    if (const auto* c = std::get_if<ops::DrawColor>(&op)) return std::pair{c->color, surface_};
    Rect rect;
    const Paint* paint = nullptr;
    if (const auto* r = std::get_if<ops::DrawRect>(&op)) {
      rect = r->rect;
      paint = &r->paint;
    } else if (const auto* rr = std::get_if<ops::DrawRRect>(&op); rr && rr->rrect.isRect()) {
      rect = rr->rrect.rect;
      paint = &rr->paint;
    }
    if (!paint || paint->style != PaintingStyle::fill || paint->shader || !isAxisAligned(m)) {
      return std::nullopt;
    }
    return std::pair{paint->color, surface_.intersect(PixelRect::roundIn(m.transformRect(rect)))};
  }

  // The pixels the clips from `node` out keep whole, when all of them are rectangles.
  std::optional<PixelRect> insideClips(int node) const {
    PixelRect inside = surface_;
    for (; node >= 0; node = clips_[std::size_t(node)].parent) {
      const ClipNode& c = clips_[std::size_t(node)];
      if (!c.isRect) return std::nullopt;
      inside = inside.intersect(PixelRect::roundIn(c.device));
    }
    return inside;
  }

  // A plain fill in rectangular clips: where it draws the same wherever it is.
  void describeFill(Compositor::SceneItem& item, const DisplayListOp& op, const State& s) const {
    const auto fill = plainFill(op, s.matrix);
    const auto inside = fill ? insideClips(s.clipNode) : std::nullopt;
    if (!inside) return;
    const PixelRect inner = fill->second.intersect(*inside);
    if (inner.isEmpty()) return;
    item.fill = inner;
    item.fillKey = Hasher(42).add(std::uint64_t(op.index())).add(fill->first).value();
    if (fill->first.alpha() == 255) item.cover = inner;
  }

  // Where a layer paints opaquely whatever is beneath: the largest opaque plain fill or opaque
  // picture among the commands its list starts with (before any save, move or clip), within
  // rectangular clips.
  PixelRect layerCover(const DisplayList& list, const Matrix& m, int clipNode) const {
    PixelRect best;
    for (const DisplayListOp& op : list.ops()) {
      if (std::holds_alternative<ops::Save>(op) || std::holds_alternative<ops::SaveLayer>(op) ||
          std::holds_alternative<ops::Restore>(op) || std::holds_alternative<ops::Transform>(op) ||
          isClip(op)) {
        break;
      }
      PixelRect covered;
      if (const auto fill = plainFill(op, m); fill && fill->first.alpha() == 255) {
        covered = fill->second;
      } else if (const auto* picture = std::get_if<ops::DrawImageRect>(&op)) {
        covered = pictureCover(*picture, m);
      }
      if (areaOf(covered) > areaOf(best)) best = covered;
    }
    if (best.isEmpty()) return {};
    const auto inside = insideClips(clipNode);
    return inside ? best.intersect(*inside) : PixelRect{};
  }

  // The pixels an opaque picture drawn whole at full opacity paints for sure: those inside its
  // box, less one at each edge (a picture made for its size may be drawn on the nearest whole
  // pixels instead).
  PixelRect pictureCover(const ops::DrawImageRect& op, const Matrix& m) const {
    const Image& image = *op.image;
    if (!image.traits().opaque || op.paint.color.alpha() != 255 || op.paint.shader ||
        !isAxisAligned(m) || op.src.left < 0 || op.src.top < 0 || op.src.right > image.width() ||
        op.src.bottom > image.height()) {
      return {};
    }
    return surface_.intersect(PixelRect::roundIn(m.transformRect(op.dst)).inflate(-1));
  }

  static bool isClip(const DisplayListOp& op) {
    return std::holds_alternative<ops::ClipRect>(op) ||
           std::holds_alternative<ops::ClipRRect>(op) || std::holds_alternative<ops::ClipPath>(op);
  }
  static Rect clipBounds(const DisplayListOp& op) {
    if (const auto* c = std::get_if<ops::ClipRect>(&op)) return c->rect;
    if (const auto* c = std::get_if<ops::ClipRRect>(&op)) return c->rrect.rect;
    return std::get<ops::ClipPath>(op).path->getBounds();
  }
  static PixelRect deviceBounds(const Matrix& m, const Rect& r) {
    if (r.isEmpty()) return {};
    return PixelRect::roundOut(m.transformRect(r));
  }

  void openGroup(const ops::SaveLayer& op) {
    State s = states_.back();
    Hasher key(20);
    key.add(op.opacity).add(s.clipKey).add(s.matrix);
    if (op.bounds) {
      key.add(*op.bounds);
      s.clip = s.clip.intersect(deviceBounds(s.matrix, *op.bounds));
    }
    s.group = true;
    states_.push_back(s);
    groups_.push_back({key, {}});
  }

  void restore() {
    bool group = states_.back().group;
    states_.pop_back();
    if (!group) return;
    Group closed = std::move(groups_.back());
    groups_.pop_back();
    if (closed.bounds.isEmpty()) return;
    // A group does not move as one thing: it stands only for itself where it is.
    const std::uint64_t key = closed.key.value();
    Compositor::SceneItem item{key, closed.bounds, key};
    item.clip = states_.back().clip;
    emit(item);
  }

  void emit(const Compositor::SceneItem& item) {
    if (groups_.empty()) {
      items_.push_back(item);
      return;
    }
    Group& g = groups_.back();
    g.key.add(item.key);
    g.bounds = g.bounds.unite(item.bounds);
  }

  void drawLayer(const ops::DrawLayer& op) {
    const std::shared_ptr<const DisplayList>& list = op.layer->displayList();
    if (!list || list->isEmpty()) return;
    const State& s = states_.back();
    Matrix m = s.matrix * Matrix::translation(op.offset.dx, op.offset.dy);
    if (list->containsLayers()) {
      walk(list, m);
      return;
    }
    PictureLayer& layer = *op.layer;
    PictureLayer::CompositorState& state = layer.compositorState();
    const std::uint64_t placement = Hasher(30).add(layer.contentId()).add(m).add(s.clipKey).value();
    const Offset phase = pixelPhase(m);
    if (state.lastFrame != frame_) {
      ++state.framesShown;
      const PictureLayer::RasterCache* cache = layer.rasterCache();
      const bool rasterAtScale = cache && cache->scale == m.xx;
      if (placement != state.placement) {
        state.timesRedrawn = 0;
        state.rasterAtRest = false;
        // Changed or moved: from its raster once it has shown the same content long enough. A
        // raster holds the content at one fraction of a device pixel; at another it is made
        // again once the layer has kept that fraction for two frames (a scroll by whole
        // pixels). While the fraction changes from frame to frame (a fling, a drag by fractions)
        // the raster it has is placed on the nearest whole pixel, as the platform composites
        // its cached layers.
        state.snapped = false;
        if (!rasterAtScale) {
          state.fromRaster = state.framesShown >= kFramesBeforeRaster;
        } else {
          state.fromRaster = true;
          state.snapped = cache->phase != phase && state.phase != phase;
        }
      } else if (state.snapped) {
        // Come to rest between pixels: made again at its exact place.
        state.snapped = false;
      } else if (!state.fromRaster && state.timesRedrawn >= kFramesBeforeRaster &&
                 state.lastRedrawn + 1 == frame_) {
        // Kept still, yet drawn again frame after frame for what moves beneath or around it:
        // from its raster, made at its exact place.
        state.fromRaster = true;
        state.rasterAtRest = true;
      }
      // At rest an unchanged layer keeps the way it was drawn, so it never counts as damage.
      state.lastFrame = frame_;
      state.placement = placement;
      state.phase = phase;
      if (state.snapped) snapped_ = true;
    }
    const bool fromRaster = state.fromRaster && canRasterLayer(*list, m);
    // A raster taken up at rest shows what the replay it replaces showed, at the same place: it
    // keeps the replay's key, so that taking it up draws nothing again (the pixels kept may
    // differ from the raster's by a level of rounding).
    const bool keyedAsRaster = fromRaster && !state.rasterAtRest;
    Hasher key(31);
    key.add(layer.contentId()).add(keyedAsRaster).add(s.clipKey);
    Hasher relative(43);
    relative.add(layer.contentId()).add(keyedAsRaster);
    PixelRect area;
    Compositor::SceneItem item;
    if (keyedAsRaster) {
      // A raster is drawn on whole pixels: its place, scale and phase decide its pixels.
      const Offset rasterPhase =
          state.snapped && layer.rasterCache() ? layer.rasterCache()->phase : phase;
      area = layerRasterRect(*list, m, rasterPhase);
      key.add(area.left).add(area.top).add(m.xx).add(rasterPhase);
      item.anchorX = area.left;
      item.anchorY = area.top;
      relative.add(area.width()).add(area.height()).add(m.xx).add(rasterPhase);
    } else {
      area = deviceBounds(m, list->bounds()).inflate(kBoundsSlack);
      key.add(m);
      item.anchorX = anchorOf(m.x0);
      item.anchorY = anchorOf(m.y0);
      relative.add(m.xx).add(m.yx).add(m.xy).add(m.yy);
      relative.add(std::uint64_t(fractionPast(m.x0, item.anchorX)));
      relative.add(std::uint64_t(fractionPast(m.y0, item.anchorY)));
    }
    addClips(relative, item.rectClip, s.clipNode, area, item.anchorX, item.anchorY);
    item.key = key.value();
    item.bounds = area.intersect(s.clip);
    item.relativeKey = relative.value();
    item.clip = s.clip;
    item.cover = layerCover(*list, m, s.clipNode).intersect(area);
    item.layer = &layer;
    if (!fromRaster) item.replayed = &layer;
    if (item.bounds.isEmpty()) return;
    emit(item);
    if (fromRaster) rasters_.push_back({&layer, m, item.bounds});
  }

  std::uint64_t frame_;
  PixelRect surface_;
  std::vector<std::shared_ptr<const DisplayList>>& walked_;
  std::vector<State> states_;
  std::vector<ClipNode> clips_;
  std::vector<Group> groups_;
  std::vector<Compositor::SceneItem> items_;
  std::vector<RasterDrawn> rasters_;
  bool snapped_ = false;
  bool drawnYet_ = false;
  bool firstCoversSurface_ = false;
};

// The region where two scenes differ: the places of the things not matched, in order, by an
// equal thing of the other scene. Matched things keep their relative order, so outside the
// region both scenes draw the same things in the same order, hence the same pixels. Where a
// matched thing paints opaquely over what was drawn before it, both scenes show it and what
// follows it, so what is unmatched beneath it adds nothing there.
cairo_region_t* sceneDifference(const std::vector<Compositor::SceneItem>& before,
                                const std::vector<Compositor::SceneItem>& after) {
  // Old positions by key, and how far each key's list has been used up.
  std::unordered_map<std::uint64_t, std::pair<std::vector<std::size_t>, std::size_t>> positions;
  positions.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) positions[before[i].key].first.push_back(i);
  std::vector<bool> matchedBefore(before.size(), false);
  std::vector<bool> matchedAfter(after.size(), false);
  std::size_t next = 0;  // old things before this one can no longer be matched
  for (std::size_t j = 0; j < after.size(); ++j) {
    auto it = positions.find(after[j].key);
    if (it == positions.end()) continue;
    auto& [list, cursor] = it->second;
    while (cursor < list.size() && list[cursor] < next) ++cursor;
    if (cursor < list.size()) {
      matchedBefore[list[cursor]] = true;
      matchedAfter[j] = true;
      next = list[cursor] + 1;
      ++cursor;
    }
  }
  cairo_region_t* region = cairo_region_create();
  auto addUnmatched = [region](const std::vector<Compositor::SceneItem>& scene,
                               const std::vector<bool>& matched) {
    // The matched things that paint opaquely, by position.
    std::vector<std::size_t> covers;
    for (std::size_t i = 0; i < scene.size(); ++i) {
      if (matched[i] && !scene[i].cover.isEmpty()) covers.push_back(i);
    }
    for (std::size_t i = 0; i < scene.size(); ++i) {
      if (matched[i]) continue;
      const PixelRect& r = scene[i].bounds;
      cairo_rectangle_int_t box{r.left, r.top, r.width(), r.height()};
      auto later = std::upper_bound(covers.begin(), covers.end(), i);
      bool hidden = false;
      cairo_region_t* part = nullptr;
      for (auto c = later; c != covers.end() && !hidden; ++c) {
        const PixelRect& fill = scene[*c].cover;
        if (fill.intersect(r).isEmpty()) continue;
        if (fill.contains(r)) {
          hidden = true;
          break;
        }
        if (!part) part = cairo_region_create_rectangle(&box);
        cairo_rectangle_int_t f{fill.left, fill.top, fill.width(), fill.height()};
        cairo_region_subtract_rectangle(part, &f);
      }
      if (part) {
        if (!hidden) cairo_region_union(region, part);
        cairo_region_destroy(part);
      } else if (!hidden) {
        cairo_region_union_rectangle(region, &box);
      }
    }
  };
  addUnmatched(after, matchedAfter);
  addUnmatched(before, matchedBefore);
  return region;
}

}  // namespace

// Tells each layer drawn in the region redrawn what the opaque things drawn after it there hide
// of it, so that it leaves those pixels out. Covers count one pixel in from their edges: a
// raster may be placed on the nearest whole pixel instead of its exact place. Whether the region
// needs clearing first: not when one cover hides all of it.
bool Compositor::hideBeneathCovers(const std::vector<SceneItem>& scene) const {
  PixelRect redrawn;
  for (const PixelRect& r : redrawn_) redrawn = redrawn.unite(r);
  // The covers that reach into the region, by position, counted in from their edges.
  std::vector<std::pair<std::size_t, PixelRect>> covers;
  bool clear = true;
  for (std::size_t i = 0; i < scene.size(); ++i) {
    const PixelRect cover = scene[i].cover.inflate(-1);
    if (cover.isEmpty() || cover.intersect(redrawn).isEmpty()) continue;
    covers.emplace_back(i, cover);
    if (cover.contains(redrawn)) clear = false;
  }
  for (std::size_t i = 0; i < scene.size(); ++i) {
    if (!scene[i].layer) continue;
    const PixelRect drawn = scene[i].bounds.intersect(redrawn);
    PictureLayer::CompositorState& state = scene[i].layer->compositorState();
    state.hidden.clear();
    state.hiddenFrame = frameNumber_;
    auto later =
        std::upper_bound(covers.begin(), covers.end(), i,
                         [](std::size_t at, const auto& cover) { return at < cover.first; });
    for (; later != covers.end(); ++later) {
      const PixelRect hidden = later->second.intersect(drawn);
      if (!hidden.isEmpty()) state.hidden.push_back(hidden);
    }
  }
  return clear;
}

namespace {

std::int64_t regionArea(const cairo_region_t* region) {
  std::int64_t area = 0;
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    area += std::int64_t(r.width) * r.height;
  }
  return area;
}

// Kept pixels shifted by (dx, dy) within `to` (where they land).
struct Shift {
  int dx = 0;
  int dy = 0;
  PixelRect to;
};

// The shift most of what changed between two scenes took, if one did: the same things (equal
// relative keys) at anchors moved alike, weighed by their area, within one clip. The area it
// applies to is that clip where it overlaps itself shifted, less bands at its ends held by things
// that stayed (a pinned header).
std::optional<Shift> likelyShift(const std::vector<Compositor::SceneItem>& before,
                                 const std::vector<Compositor::SceneItem>& after,
                                 const PixelRect& surface) {
  std::unordered_set<std::uint64_t> keys;
  keys.reserve(before.size());
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byRelative;
  byRelative.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    keys.insert(before[i].key);
    byRelative[before[i].relativeKey].push_back(i);
  }
  struct Vote {
    int dx;
    int dy;
    PixelRect clip;
    std::int64_t area;
  };
  std::vector<Vote> votes;
  for (const Compositor::SceneItem& item : after) {
    if (keys.contains(item.key)) continue;
    auto it = byRelative.find(item.relativeKey);
    if (it == byRelative.end()) continue;
    // Things drawn alike many times over (rules, dots) would only add noise: a few suffice.
    const std::size_t candidates = std::min<std::size_t>(it->second.size(), 4);
    for (std::size_t i : std::span(it->second).first(candidates)) {
      const int dx = item.anchorX - before[i].anchorX;
      const int dy = item.anchorY - before[i].anchorY;
      if (dx == 0 && dy == 0) continue;
      auto vote = std::find_if(votes.begin(), votes.end(), [&](const Vote& v) {
        return v.dx == dx && v.dy == dy && v.clip == item.clip;
      });
      if (vote == votes.end()) {
        if (votes.size() == kMaxShiftVotes) continue;
        vote = votes.insert(votes.end(), {dx, dy, item.clip, 0});
      }
      vote->area += areaOf(item.bounds);
    }
  }
  auto best = std::max_element(votes.begin(), votes.end(),
                               [](const Vote& a, const Vote& b) { return a.area < b.area; });
  // Too little moved for a copy to pay.
  if (best == votes.end() || best->area * 20 < areaOf(surface)) return std::nullopt;
  Shift shift{best->dx, best->dy, best->clip.intersect(shifted(best->clip, best->dx, best->dy))};
  const std::int64_t whole = areaOf(shift.to);
  for (const Compositor::SceneItem& item : after) {
    if (!keys.contains(item.key)) continue;
    if (!item.fill.isEmpty() && item.fill.contains(shift.to)) continue;
    const PixelRect b = item.bounds.intersect(shift.to);
    if (b.isEmpty()) continue;
    PixelRect trimmed = shift.to;
    if (shift.dy != 0) {
      if (b.top + b.bottom < trimmed.top + trimmed.bottom) {
        trimmed.top = b.bottom;
      } else {
        trimmed.bottom = b.top;
      }
    } else if (b.left + b.right < trimmed.left + trimmed.right) {
      trimmed.left = b.right;
    } else {
      trimmed.right = b.left;
    }
    // A thing that stayed in the middle is drawn again instead.
    if (areaOf(trimmed) * 10 >= whole * 6) shift.to = trimmed;
  }
  if (shift.to.isEmpty()) return std::nullopt;
  return shift;
}

// The key of a thing as drawn within `to`, were it moved by (dx, dy): a fill covering all of `to`
// draws the same there wherever it is.
Compositor::SceneItem placedWithin(const Compositor::SceneItem& item, const PixelRect& to, int dx,
                                   int dy) {
  Compositor::SceneItem placed;
  if (!item.fill.isEmpty() && shifted(item.fill, dx, dy).contains(to)) {
    placed.key = Hasher(50).add(item.fillKey).value();
    placed.bounds = to;
  } else {
    // Only the edges of its rectangular clips that fall inside `to` cut what it draws there.
    Hasher key(51);
    key.add(item.relativeKey).add(item.anchorX + dx).add(item.anchorY + dy);
    const Rect c = item.rectClip.shift(Offset{double(dx), double(dy)});
    auto edge = [&](bool inside, double at) {
      if (inside) {
        key.add(std::uint64_t(finePosition(at)));
      } else {
        key.add(std::uint64_t(0x5eed));
      }
    };
    edge(c.left > to.left, c.left);
    edge(c.top > to.top, c.top);
    edge(c.right < to.right, c.right);
    edge(c.bottom < to.bottom, c.bottom);
    placed.key = key.value();
    placed.bounds = shifted(item.bounds, dx, dy).intersect(to);
  }
  placed.fill = shifted(item.fill, dx, dy).intersect(to);
  placed.cover = shifted(item.cover, dx, dy).intersect(to);
  return placed;
}

// What must be drawn again within `shift.to` once the last frame's pixels are shifted there: the
// difference of the last scene, moved, and the new one, both seen through `shift.to` alone.
cairo_region_t* differenceAfterShift(const std::vector<Compositor::SceneItem>& before,
                                     const std::vector<Compositor::SceneItem>& after,
                                     const Shift& shift) {
  std::vector<Compositor::SceneItem> was;
  std::vector<Compositor::SceneItem> now;
  for (const Compositor::SceneItem& item : before) {
    Compositor::SceneItem placed = placedWithin(item, shift.to, shift.dx, shift.dy);
    if (!placed.bounds.isEmpty()) was.push_back(placed);
  }
  for (const Compositor::SceneItem& item : after) {
    Compositor::SceneItem placed = placedWithin(item, shift.to, 0, 0);
    if (!placed.bounds.isEmpty()) now.push_back(placed);
  }
  cairo_region_t* region = sceneDifference(was, now);
  cairo_rectangle_int_t to{shift.to.left, shift.to.top, shift.to.width(), shift.to.height()};
  cairo_region_intersect_rectangle(region, &to);
  return region;
}

// Moves the pixels that land in `shift.to` from where they were.
void shiftPixels(Surface& surface, const Shift& shift) {
  cairo_surface_flush(surface.cairoSurface());
  std::uint8_t* data = surface.data();
  const std::ptrdiff_t stride = surface.stride();
  const PixelRect& to = shift.to;
  const std::size_t bytes = std::size_t(to.width()) * 4;
  auto row = [&](int y) {
    std::memmove(data + y * stride + std::ptrdiff_t(to.left) * 4,
                 data + (y - shift.dy) * stride + std::ptrdiff_t(to.left - shift.dx) * 4, bytes);
  };
  if (shift.dx == 0 && to.left == 0 && std::ptrdiff_t(bytes) == stride) {
    // Whole rows: one block, which memmove copies in the order the overlap needs.
    std::memmove(data + to.top * stride, data + (to.top - shift.dy) * stride,
                 std::size_t(to.height()) * bytes);
  } else if (shift.dy > 0) {
    for (int y = to.bottom - 1; y >= to.top; --y) row(y);
  } else {
    for (int y = to.top; y < to.bottom; ++y) row(y);
  }
  cairo_surface_mark_dirty_rectangle(surface.cairoSurface(), to.left, to.top, to.width(),
                                     to.height());
}

// Draws `frame` within `rects` (disjoint device rectangles) of `target`, over `clearTo` when
// given.
void drawRegion(cairo_surface_t* target, const std::vector<PixelRect>& rects,
                const DisplayList* frame, double devicePixelRatio, std::optional<Color> clearTo) {
  cairo_t* cr = cairo_create(target);
  for (const PixelRect& r : rects) cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_clip(cr);
  if (clearTo) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, clearTo->red() / 255.0, clearTo->green() / 255.0,
                          clearTo->blue() / 255.0, clearTo->opacity());
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  if (frame) {
    cairo_scale(cr, devicePixelRatio, devicePixelRatio);
    replayDisplayList(*frame, cr, /*asPlanned=*/true);
  }
  cairo_destroy(cr);
}

// The bands of rows a region to draw again is cut into, of about equal area: one for each of
// `threads` and as many again, so that a thread done early takes another. One band (the
// region's bounds) when the region is too small to pay for the threads.
std::vector<PixelRect> bandsOf(const std::vector<PixelRect>& region, int threads) {
  PixelRect bounds;
  std::int64_t area = 0;
  for (const PixelRect& r : region) {
    bounds = bounds.unite(r);
    area += areaOf(r);
  }
  const int count = int(std::min<std::int64_t>(threads * 2, area / kMinBandPixels));
  if (threads <= 1 || area < kMinBandedPixels || count <= 1) return {bounds};
  // The region's pixels in each row, then cuts where each band has its share.
  std::vector<std::int64_t> rowArea(std::size_t(bounds.height()), 0);
  for (const PixelRect& r : region) {
    for (int y = r.top; y < r.bottom; ++y) rowArea[std::size_t(y - bounds.top)] += r.width();
  }
  std::vector<PixelRect> bands;
  std::int64_t sum = 0;
  int top = bounds.top;
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    sum += rowArea[std::size_t(y - bounds.top)];
    if (sum * count >= area * std::int64_t(bands.size() + 1) && y + 1 < bounds.bottom) {
      bands.push_back({bounds.left, top, bounds.right, y + 1});
      top = y + 1;
    }
  }
  bands.push_back({bounds.left, top, bounds.right, bounds.bottom});
  return bands;
}

}  // namespace

int Compositor::rasterThreads() {
  if (!threads_) threads_ = std::make_unique<RasterThreads>(rasterThreadCount_ - 1);
  return threads_->threads();
}

Compositor::Compositor(int rasterThreads)
    : rasterThreadCount_(rasterThreads > 0 ? rasterThreads
                                           : std::clamp(int(std::thread::hardware_concurrency()), 1,
                                                        kMaxRasterThreads)) {}
Compositor::~Compositor() = default;

void Compositor::drawFrame(std::shared_ptr<const DisplayList> frame, int width, int height,
                           double devicePixelRatio, Color background) {
  ++frameNumber_;
  if (!surface_) {
    surface_ = std::make_unique<Surface>(width, height);
    valid_ = false;
  } else if (surface_->width() != width || surface_->height() != height) {
    surface_->resize(width, height);
    valid_ = false;
  }
  if (devicePixelRatio != devicePixelRatio_ || background != background_) valid_ = false;
  devicePixelRatio_ = devicePixelRatio;
  background_ = background;

  // 1. The new scene.
  const PixelRect whole{0, 0, width, height};
  std::vector<std::shared_ptr<const DisplayList>> walked;
  std::vector<SceneItem> scene;
  std::vector<SceneWalker::RasterDrawn> rasters;
  bool opaqueFirst = false;
  if (frame) {
    SceneWalker walker(frameNumber_, whole, walked);
    walker.walk(frame, Matrix::scaling(devicePixelRatio, devicePixelRatio));
    scene = walker.takeItems();
    rasters = walker.takeRasters();
    snapped_ = walker.snapped();
    opaqueFirst = walker.firstCoversSurface();
  } else {
    snapped_ = false;
  }

  // 2. The damage: everything on a new or resized surface, else what differs from the last scene,
  //    or, when most of what changed moved alike, what differs once the kept pixels are shifted.
  cairo_region_t* region;
  cairo_rectangle_int_t clip{0, 0, width, height};
  std::optional<Shift> shift;
  if (valid_) {
    region = sceneDifference(scene_, scene);
    cairo_region_intersect_rectangle(region, &clip);
    shift = likelyShift(scene_, scene, whole);
    if (shift) {
      cairo_region_t* shiftedRegion = differenceAfterShift(scene_, scene, *shift);
      cairo_rectangle_int_t to{shift->to.left, shift->to.top, shift->to.width(),
                               shift->to.height()};
      cairo_region_t* outside = cairo_region_copy(region);
      cairo_region_subtract_rectangle(outside, &to);
      cairo_region_union(shiftedRegion, outside);
      cairo_region_destroy(outside);
      // A copy costs about a quarter of drawing the same pixels from rasters.
      if (regionArea(shiftedRegion) + areaOf(shift->to) / 4 < regionArea(region)) {
        cairo_region_destroy(region);
        region = shiftedRegion;
      } else {
        cairo_region_destroy(shiftedRegion);
        shift.reset();
      }
    }
  } else {
    region = cairo_region_create_rectangle(&clip);
  }
  if (cairo_region_num_rectangles(region) > int(kMaxDamageRects)) {
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region, &extents);
    cairo_region_destroy(region);
    region = cairo_region_create_rectangle(&extents);
  }
  // Layers replayed where the frame draws again, frame after frame, are due a raster.
  for (const SceneItem& item : scene) {
    if (!item.replayed) continue;
    cairo_rectangle_int_t box{item.bounds.left, item.bounds.top, item.bounds.width(),
                              item.bounds.height()};
    PictureLayer::CompositorState& state = item.replayed->compositorState();
    if (state.lastRedrawn == frameNumber_ ||
        cairo_region_contains_rectangle(region, &box) == CAIRO_REGION_OVERLAP_OUT) {
      continue;
    }
    state.timesRedrawn = state.lastRedrawn + 1 == frameNumber_ ? state.timesRedrawn + 1 : 1;
    state.lastRedrawn = frameNumber_;
  }
  redrawn_.clear();
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    redrawn_.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
  }
  copied_ = {};
  if (shift) {
    copied_ = shift->to;
    cairo_rectangle_int_t to{copied_.left, copied_.top, copied_.width(), copied_.height()};
    cairo_region_union_rectangle(region, &to);
  }
  damage_.clear();
  damageBounds_ = {};
  for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, i, &r);
    PixelRect rect{r.x, r.y, r.x + r.width, r.y + r.height};
    damage_.push_back(rect);
    damageBounds_ = damageBounds_.unite(rect);
  }
  cairo_region_destroy(region);

  // 3. The kept pixels shifted, then only the region to draw again: cleared (unless the frame's
  //    first command paints all of it opaquely), and the frame replayed within it, in bands on
  //    several threads when it is large.
  if (shift) shiftPixels(*surface_, *shift);
  if (!redrawn_.empty()) {
    const bool clear = hideBeneathCovers(scene) && !opaqueFirst;
    const std::optional<Color> clearTo = clear ? std::optional(background) : std::nullopt;
    const std::vector<PixelRect> bands = bandsOf(redrawn_, rasterThreads());

    if (bands.size() <= 1) {
      drawRegion(surface_->cairoSurface(), redrawn_, frame.get(), devicePixelRatio, clearTo);
      cairo_surface_flush(surface_->cairoSurface());
    } else {
      // The rasters the bands draw from are made first, here: the threads share them, and
      // memory taken on this thread is reused by the next rasters made.
      for (const SceneWalker::RasterDrawn& r : rasters) {
        if (std::any_of(redrawn_.begin(), redrawn_.end(),
                        [&](const PixelRect& d) { return !d.intersect(r.bounds).isEmpty(); })) {
          prepareLayerRaster(*r.layer, r.matrix);
        }
      }
      std::uint8_t* data = surface_->data();
      threads_->run(int(bands.size()), [&](int i) {
        ConcurrentDrawing concurrently;
        std::vector<PixelRect> rects;
        for (const PixelRect& r : redrawn_) {
          const PixelRect part = r.intersect(bands[std::size_t(i)]);
          if (!part.isEmpty()) rects.push_back(part);
        }
        if (rects.empty()) return;
        // A surface of the band's own over the same pixels: Cairo keeps per-surface state
        // (its clip among it), so threads never share one.
        cairo_surface_t* target = cairo_image_surface_create_for_data(
            data, CAIRO_FORMAT_ARGB32, width, height, surface_->stride());
        drawRegion(target, rects, frame.get(), devicePixelRatio, clearTo);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
      });
      cairo_surface_mark_dirty(surface_->cairoSurface());
    }
  }

  scene_ = std::move(scene);
  walked_ = std::move(walked);
  valid_ = true;
}

}  // namespace ui
