#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/foundation/color.h"
#include "ui/painting/raster.h"

namespace ui {

class DisplayList;
class PictureLayer;
class RasterThreads;

// Draws frames into a surface it keeps, redrawing only what changed.
//
// Each frame is walked into a scene: the things it draws, in order, each with the device pixels
// it may touch and a key that stands for everything deciding its pixels (content, transform,
// clips, group, and for a layer whether it comes from its raster). Compared in order with the
// last frame's scene, the things only one of the two has make the damage: their old and new
// places. Only the damaged region is cleared and drawn again; the rest of the surface keeps the
// last frame's pixels. A layer that has shown the same content for a few frames is drawn from a
// cached raster, so a scroll composites rasters instead of replaying their commands. A raster
// holds its content at the fraction of a device pixel the layer sat at, so it shows exactly what
// a replay there would; while the layer moves by fractions of a pixel its raster is placed on
// the nearest whole pixel, and made again at its exact place once it keeps still.
//
// A scroll moves most of a clipped area by whole device pixels. When the things that changed are
// mostly the same things at a new place, all moved alike, the kept pixels of that area are
// shifted instead (the area the copy lands on is "copied"), and only what the shift cannot account
// for is drawn again: the strip that came into view and whatever changed or stayed put.
//
// A large region to draw again (a new screen, a new viewport) is cut into bands of rows drawn on
// several threads at once, each band through a Cairo surface of its own over the same pixels.
class Compositor {
 public:
  // Draws on `rasterThreads` threads at most, the caller's included (0: as many as the machine
  // has cores, up to four).
  explicit Compositor(int rasterThreads = 0);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Draws `frame` (logical pixels, scaled by `devicePixelRatio`) over `background` into the
  // surface, made anew when the size changes. A null frame draws the background alone.
  void drawFrame(std::shared_ptr<const DisplayList> frame, int width, int height,
                 double devicePixelRatio, Color background);
  // The next frame is drawn in full.
  void invalidate() { valid_ = false; }

  // The surface of the last frame (null before the first).
  const Surface* surface() const { return surface_.get(); }
  // What the last frame changed (drawn again or copied): disjoint rectangles in device pixels,
  // and their bounds (an empty rectangle when nothing changed).
  const std::vector<PixelRect>& damage() const { return damage_; }
  PixelRect damageBounds() const { return damageBounds_; }
  // What the last frame drew again, and where it shifted kept pixels to (empty when it did not).
  const std::vector<PixelRect>& redrawn() const { return redrawn_; }
  PixelRect copied() const { return copied_; }
  // Whether the last frame placed a layer's raster on the nearest whole pixel rather than at its
  // exact place (it moved by a fraction of a pixel): one more frame, drawn when nothing has
  // moved, puts it exactly.
  bool needsSettlingFrame() const { return snapped_; }
  // How many things the last frame's scene had.
  std::size_t sceneSize() const { return scene_.size(); }

  // One thing a frame draws: its key and the device pixels it may touch.
  //
  // For a shift the thing is also described apart from where it is: `relativeKey` stands for
  // everything deciding its pixels relative to `anchor` (a whole device pixel), so that the same
  // relative key at an anchor moved by (dx, dy) draws the same pixels moved by (dx, dy), but for
  // the rectangular clips that cut it: those are `rectClip` (device pixels, exact), where they
  // are. A plain colour fill also has `fillKey` and `fill`, the pixels it covers whole: there it
  // draws the same wherever it is. `cover` is where it paints opaquely, hiding what is beneath.
  // A layer drawn by replaying its commands names itself in `replayed`.
  struct SceneItem {
    std::uint64_t key = 0;
    PixelRect bounds;
    std::uint64_t relativeKey = 0;
    int anchorX = 0;
    int anchorY = 0;
    PixelRect clip;  // the device bounds of the clips it is drawn in
    Rect rectClip = kUnclipped;
    std::uint64_t fillKey = 0;
    PixelRect fill;
    PixelRect cover;
    PictureLayer* layer = nullptr;     // a layer drawn as one thing
    PictureLayer* replayed = nullptr;  // the same, when replayed rather than from its raster
  };
  static constexpr Rect kUnclipped{-1e9, -1e9, 1e9, 1e9};

 private:
  bool hideBeneathCovers(const std::vector<SceneItem>& scene) const;
  // The threads frames are drawn on, started when first asked for.
  int rasterThreads();

  std::unique_ptr<Surface> surface_;
  int rasterThreadCount_;
  std::unique_ptr<RasterThreads> threads_;
  double devicePixelRatio_ = 0;
  Color background_;
  bool valid_ = false;
  bool snapped_ = false;
  std::uint64_t frameNumber_ = 0;
  std::vector<SceneItem> scene_;
  // The lists the last scene was walked from: they keep what the keys name by address
  // (paragraphs, images) alive, so that no new object can reuse an address while the next scene
  // is compared with this one.
  std::vector<std::shared_ptr<const DisplayList>> walked_;
  std::vector<PixelRect> damage_;
  PixelRect damageBounds_;
  std::vector<PixelRect> redrawn_;
  PixelRect copied_;
};

}  // namespace ui
