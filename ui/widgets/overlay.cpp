/*
 * Stacks overlay entries and builds them bottom to top in a Stack, hiding and freezing the entries
 * below the topmost opaque one. OverlayState owns the ordered entries_ list. It sets each entry's
 * overlay_ back pointer on insert and clears it on removal or dispose, and entries report opacity
 * changes and removals back through that pointer. Each entry is built through an
 * OverlayEntryWidget, whose state registers itself in the entry's state_; this is how
 * markNeedsBuild and mounted reach the built widget.
 */
#include "ui/widgets/overlay.h"

#include <algorithm>
#include <cassert>

#include "ui/widgets/basic.h"

namespace ui {

// Builds one entry; the entry reaches its widget through this state.
class OverlayEntryWidget : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    OverlayEntryPtr entry = {};
  };
  explicit OverlayEntryWidget(Args args)
      : StatefulWidget(std::move(args.key)), entry(std::move(args.entry)) {}
  std::unique_ptr<StateBase> createState() const override;
  OverlayEntryPtr entry;
};

class OverlayEntryState : public State<OverlayEntryWidget> {
 public:
  void initState() override { widget().entry->state_ = this; }
  void didUpdateWidget(const OverlayEntryWidget& old) override {
    // When the widget is swapped for one holding another entry, the old entry is released only if
    // it still points here, since another state may already have claimed it.
    if (old.entry->state_ == this) old.entry->state_ = nullptr;
    widget().entry->state_ = this;
  }
  void dispose() override {
    // The same check applies here: a state built later for this entry may already have replaced
    // the pointer.
    if (widget().entry->state_ == this) widget().entry->state_ = nullptr;
  }
  WidgetPtr build(BuildContext& context) override { return widget().entry->build(context); }
  void rebuild() { setState(); }
};

std::unique_ptr<StateBase> OverlayEntryWidget::createState() const {
  return std::make_unique<OverlayEntryState>();
}

// ---------------------------------------------------------------------------------------------
// OverlayEntry

OverlayEntry::OverlayEntry(Args args)
    : builder_(std::move(args.builder)), opaque_(args.opaque), maintainState_(args.maintainState) {
  assert(builder_ && "an overlay entry needs a builder");
}

void OverlayEntry::setOpaque(bool opaque) {
  // An unchanged value returns early so the overlay is not rebuilt. The overlay is notified only
  // while the entry is in one.
  if (opaque_ == opaque) return;
  opaque_ = opaque;
  if (overlay_ != nullptr) overlay_->didChangeEntryOpacity();
}

void OverlayEntry::setMaintainState(bool maintainState) {
  if (maintainState_ == maintainState) return;
  maintainState_ = maintainState;
  if (overlay_ != nullptr) overlay_->didChangeEntryOpacity();
}

void OverlayEntry::markNeedsBuild() {
  // This does nothing while the entry is not built, for example when it sits below an opaque entry
  // and does not keep its state.
  if (state_ != nullptr) state_->rebuild();
}

void OverlayEntry::remove() {
  // An entry that is in no overlay is left alone.
  if (overlay_ != nullptr) overlay_->removeEntry(*this);
}

// ---------------------------------------------------------------------------------------------
// Overlay

Overlay::Overlay(Args args)
    : StatefulWidget(std::move(args.key)), initialEntries_(std::move(args.initialEntries)) {}

std::unique_ptr<StateBase> Overlay::createState() const { return std::make_unique<OverlayState>(); }

OverlayState* Overlay::maybeOf(BuildContext& context) {
  return context.findAncestorStateOfType<OverlayState>();
}

OverlayState& Overlay::of(BuildContext& context) {
  OverlayState* state = maybeOf(context);
  assert(state && "Overlay::of with no Overlay above");
  return *state;
}

void OverlayState::initState() { insertAll(widget().initialEntries()); }

void OverlayState::dispose() {
  for (auto& entry : entries_) entry->overlay_ = nullptr;
  entries_.clear();
}

void OverlayState::insert(const OverlayEntryPtr& entry, const OverlayEntry* above) {
  insertAll({entry}, above);
}

void OverlayState::insertAll(const std::vector<OverlayEntryPtr>& entries,
                             const OverlayEntry* above) {
  if (entries.empty()) return;
  // With above null the entries go at the end, on top. Otherwise they go right after above: for
  // entries_ [A, B, C] and above B, inserting X and Y gives [A, B, X, Y, C].
  auto position = entries_.end();
  if (above != nullptr) {
    position = std::find_if(entries_.begin(), entries_.end(),
                            [above](const OverlayEntryPtr& e) { return e.get() == above; });
    assert(position != entries_.end() && "inserting above an entry that is not here");
    ++position;
  }
  for (const auto& entry : entries) {
    assert(entry->overlay_ == nullptr && "an overlay entry is in one overlay at a time");
    // Each back pointer is set before the list changes, and the assert stops an entry from joining
    // a second overlay.
    entry->overlay_ = this;
  }
  setState([&] { entries_.insert(position, entries.begin(), entries.end()); });
}

void OverlayState::rearrange(const std::vector<OverlayEntryPtr>& newEntries) {
  std::vector<OverlayEntryPtr> rest;
  for (auto& entry : entries_) {
    // Example: entries_ [A, B, C] with newEntries [C, A] gives [B, C, A]; unlisted entries keep
    // their order at the bottom.
    if (std::find(newEntries.begin(), newEntries.end(), entry) == newEntries.end()) {
      rest.push_back(entry);
    }
  }
  for (const auto& entry : newEntries) entry->overlay_ = this;
  setState([&] {
    entries_ = std::move(rest);
    entries_.insert(entries_.end(), newEntries.begin(), newEntries.end());
  });
}

void OverlayState::removeEntry(OverlayEntry& entry) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&entry](const OverlayEntryPtr& e) { return e.get() == &entry; });
  if (it == entries_.end()) return;
  OverlayEntryPtr keep = *it;  // the entry may be the last owner of what removes it
  keep->overlay_ = nullptr;
  setState([&] { entries_.erase(it); });
}

// Opacity and maintainState changes both rebuild the whole overlay, because they change which
// entries are onstage or built at all.
void OverlayState::didChangeEntryOpacity() { setState(); }

WidgetPtr OverlayState::build(BuildContext&) {
  // From the top down: onstage until (and including) the first opaque entry; below it only
  // entries that maintain their state, offstage.
  std::vector<WidgetPtr> reversed;
  bool onstage = true;
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const OverlayEntryPtr& entry = *it;
    // Example, bottom to top: A with maintainState, B opaque, then C. C and B are onstage. A comes
    // after the opaque B, so it is built offstage with tickers disabled; an A without
    // maintainState would be left out.
    if (onstage || entry->maintainState()) {
      // The key is the entry's address, so each entry keeps its element when entries are inserted,
      // removed or reordered.
      reversed.push_back(make<Offstage>({
          .key = ObjectKey::make(entry.get()),
          .offstage = !onstage,
          .child = make<TickerMode>({
              .enabled = onstage,
              .child = make<OverlayEntryWidget>({.entry = entry}),
          }),
      }));
    }
    if (entry->opaque()) onstage = false;
  }
  // reversed was filled top first, so it is read backwards to give the Stack its children bottom
  // first.
  return make<Stack>({
      .fit = StackFit::expand,
      .children = WidgetList(reversed.rbegin(), reversed.rend()),
  });
}

}  // namespace ui
