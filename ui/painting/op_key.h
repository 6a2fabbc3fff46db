#pragma once

#include <bit>
#include <cstdint>

#include "ui/painting/display_list.h"
#include "ui/painting/path.h"

namespace ui {

// Keys that stand for what drawing commands draw: equal keys, equal pixels (under the same
// transform and clip). Used to tell what changed between frames and to find content recorded
// again.

class Hasher {
 public:
  explicit Hasher(std::uint64_t seed = 0) : h_(seed ^ 0x9e3779b97f4a7c15ull) {}
  Hasher& add(std::uint64_t v) {
    // splitmix64 of the value, folded in order-dependently.
    v += 0x9e3779b97f4a7c15ull;
    v = (v ^ (v >> 30)) * 0xbf58476d1ce4e5b9ull;
    v = (v ^ (v >> 27)) * 0x94d049bb133111ebull;
    v ^= v >> 31;
    h_ = (h_ ^ v) * 0x100000001b3ull + (h_ >> 29);
    return *this;
  }
  Hasher& add(double v) { return add(std::bit_cast<std::uint64_t>(v)); }
  Hasher& add(int v) { return add(std::uint64_t(std::int64_t(v))); }
  Hasher& add(bool v) { return add(std::uint64_t(v)); }
  Hasher& add(const void* p) { return add(std::uint64_t(reinterpret_cast<std::uintptr_t>(p))); }
  Hasher& add(Color c) { return add(std::uint64_t(c.value)); }
  Hasher& add(Offset o) { return add(o.dx).add(o.dy); }
  Hasher& add(const Rect& r) { return add(r.left).add(r.top).add(r.right).add(r.bottom); }
  Hasher& add(Radius r) { return add(r.x).add(r.y); }
  Hasher& add(const RRect& r) {
    return add(r.rect).add(r.topLeft).add(r.topRight).add(r.bottomRight).add(r.bottomLeft);
  }
  Hasher& add(const Matrix& m) {
    return add(m.xx).add(m.yx).add(m.xy).add(m.yy).add(m.x0).add(m.y0);
  }
  Hasher& add(const Path& path) {
    add(int(path.fillType()));
    for (const Path::Command& c : path.commands()) {
      add(int(c.verb));
      for (const Offset& p : c.points) add(p);
    }
    return *this;
  }
  Hasher& add(const Paint& p) {
    add(p.color).add(int(p.style)).add(p.strokeWidth).add(int(p.strokeCap));
    add(int(p.strokeJoin)).add(p.isAntiAlias).add(int(p.filterQuality));
    if (p.shader) {
      add(p.shader->from).add(p.shader->to);
      for (Color c : p.shader->colors) add(c);
      add(-1);
      for (double stop : p.shader->stops) add(stop);
    }
    return *this;
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_;
};

// What a command draws, apart from where: the same key means the same pixels under the same
// transform and clip. Paragraphs and images count by identity (the compositor keeps the lists
// holding them alive while their keys are compared).
struct OpKey {
  Hasher operator()(const ops::ClipRect& op) const {
    return Hasher(1).add(op.rect).add(op.antiAlias);
  }
  Hasher operator()(const ops::ClipRRect& op) const {
    return Hasher(2).add(op.rrect).add(op.antiAlias);
  }
  Hasher operator()(const ops::ClipPath& op) const {
    return Hasher(3).add(*op.path).add(op.antiAlias);
  }
  Hasher operator()(const ops::DrawColor& op) const { return Hasher(4).add(op.color); }
  Hasher operator()(const ops::DrawRect& op) const { return Hasher(5).add(op.rect).add(op.paint); }
  Hasher operator()(const ops::DrawRRect& op) const {
    return Hasher(6).add(op.rrect).add(op.paint);
  }
  Hasher operator()(const ops::DrawDRRect& op) const {
    return Hasher(7).add(op.outer).add(op.inner).add(op.paint);
  }
  Hasher operator()(const ops::DrawOval& op) const { return Hasher(8).add(op.oval).add(op.paint); }
  Hasher operator()(const ops::DrawLine& op) const {
    return Hasher(9).add(op.p1).add(op.p2).add(op.paint);
  }
  Hasher operator()(const ops::DrawPath& op) const {
    return Hasher(10).add(*op.path).add(op.paint);
  }
  Hasher operator()(const ops::DrawImageRect& op) const {
    return Hasher(11).add(op.image.get()).add(op.src).add(op.dst).add(op.paint);
  }
  Hasher operator()(const ops::DrawParagraph& op) const {
    return Hasher(12).add(op.paragraph.get()).add(op.offset);
  }
  Hasher operator()(const ops::DrawBoxShadow& op) const {
    return Hasher(13).add(op.rrect).add(op.color).add(op.sigma);
  }
  Hasher operator()(const ops::DrawShadow& op) const {
    Hasher h(14);
    h.add(*op.path).add(op.color).add(op.elevation).add(op.transparentOccluder);
    if (op.rrect) h.add(*op.rrect);
    return h;
  }
  // Structure and layers are handled by the walk itself.
  Hasher operator()(const ops::Save&) const { return Hasher(); }
  Hasher operator()(const ops::SaveLayer&) const { return Hasher(); }
  Hasher operator()(const ops::Restore&) const { return Hasher(); }
  Hasher operator()(const ops::Transform&) const { return Hasher(); }
  Hasher operator()(const ops::DrawLayer&) const { return Hasher(); }
};

}  // namespace ui
