/*
 * Tests element reconciliation, the state lifecycle, inherited-widget notification, dirty-element
 * rebuilding and build-error handling by driving a BuildOwner directly. Harness owns the owner and
 * a root StatefulBuilder element whose builder returns whatever widget the last pump stored. Each
 * pump therefore swaps the root's child and lets the framework reconcile the old tree against the
 * new one. Probe states write lifecycle events and build counts into a Log shared by the test, and
 * the assertions compare those records with the expected order. Leaf, Many and Shared keep the
 * trees free of render objects.
 */
#include "ui/widgets/framework.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/widgets/error_widget.h"

namespace ui {
namespace {

// A record of what states did, shared by the widgets of one test.
struct Log {
  // Lifecycle lines in call order, such as "init a" or "update a->b"; tests compare the whole
  // sequence at once.
  std::vector<std::string> events;
  // Build count per label; operator[] makes a label that was never built count from 0.
  std::map<std::string, int> builds;
};

// A stateful widget that counts its builds and logs its state's lifecycle under its label.
class Probe : public StatefulWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::string label = {};
    Log* log = nullptr;
    WidgetPtr child = {};
  };
  // The base is initialised first, so args.key is read before args is moved into args_.
  explicit Probe(Args args) : StatefulWidget(args.key), args_(std::move(args)) {}
  std::unique_ptr<StateBase> createState() const override;
  const Args& args() const { return args_; }

 private:
  Args args_;
};

class ProbeState : public State<Probe> {
 public:
  // Every log line uses the label of the widget the state holds at that moment, so a state updated
  // from "a" to "b" later logs "dispose b".
  void initState() override { log().events.push_back("init " + widget().args().label); }
  void didUpdateWidget(const Probe& old) override {
    log().events.push_back("update " + old.args().label + "->" + widget().args().label);
  }
  void dispose() override { log().events.push_back("dispose " + widget().args().label); }
  // Returns the child pointer stored in the widget unchanged; handing back the identical pointer
  // is what lets the framework skip rebuilding that child.
  WidgetPtr build(BuildContext&) override {
    ++log().builds[widget().args().label];
    return widget().args().child;
  }
  Log& log() const { return *widget().args().log; }
  // A marker the tests write; it keeps its value only while the same state object is reused, and a
  // fresh state starts at 0.
  int counter = 0;
};

std::unique_ptr<StateBase> Probe::createState() const { return std::make_unique<ProbeState>(); }

// A leaf with no render object, so these tests need nothing of the rendering layer.
class Leaf : public Widget {
 public:
  struct Args {
    KeyPtr key = {};
  };
  explicit Leaf(Args args) : Widget(std::move(args.key)) {}
  std::unique_ptr<Element> createElement() const override {
    // A plain Element has no children here and creates no render object.
    return std::make_unique<Element>(self());
  }
};

// Many children reconciled with updateChildren, again without render objects.
class Many : public Widget {
 public:
  struct Args {
    KeyPtr key = {};
    WidgetList children = {};
  };
  explicit Many(Args args) : Widget(std::move(args.key)), children_(std::move(args.children)) {}
  std::unique_ptr<Element> createElement() const override;
  const WidgetList& children() const { return children_; }

 private:
  WidgetList children_;
};

class ManyElement : public Element {
 public:
  using Element::Element;
  void mount(Element* parent, Slot slot) override {
    Element::mount(parent, slot);
    // The first mount reconciles against an empty list, so every child gets a new element.
    children_ = updateChildren({}, static_cast<const Many&>(widget()).children());
  }
  void update(WidgetPtr w) override {
    Element::update(std::move(w));
    // The old elements are moved into updateChildren, which returns the elements for the new
    // widget list; the tests below expect keyed matches to keep their states and unkeyed children
    // to match by position.
    children_ = updateChildren(std::move(children_), static_cast<const Many&>(widget()).children());
  }
  void visitChildren(const std::function<void(Element&)>& visitor) const override {
    // Children are visited in list order, which is the order Harness::probes reports them in.
    for (auto& c : children_) visitor(*c);
  }
  std::vector<std::unique_ptr<Element>> children_;
};

std::unique_ptr<Element> Many::createElement() const {
  return std::make_unique<ManyElement>(self());
}

// A value handed down the tree; dependants rebuild when `value` changes.
class Shared : public InheritedWidget {
 public:
  struct Args {
    KeyPtr key = {};
    int value = 0;
    WidgetPtr child = {};
  };
  explicit Shared(Args args) : InheritedWidget(args.key, args.child), value(args.value) {}
  bool updateShouldNotify(const InheritedWidget& old) const override {
    // Only a change of value notifies dependants; a new Shared with an equal value leaves them
    // alone.
    return static_cast<const Shared&>(old).value != value;
  }
  int value;
};

// Drives a tree by hand: the root widget is a StatefulBuilder whose child the test replaces.
class Harness {
 public:
  Harness() {
    // Build errors are collected as messages, so tests can assert on them and the pump carries on.
    owner.setErrorHandler([this](const ErrorDetails& d) { errors.push_back(d.message()); });
    // Each build stores the setState it receives, so later pumps can mark the root dirty, and
    // returns current, the widget the last pump set.
    root = make<StatefulBuilder>({.builder = [this](BuildContext&, const auto& setState) {
             rootSetState = setState;
             return current;
           }})->createElement();
  }
  ~Harness() {
    // Teardown deactivates the root, then unmounts depth first, each element's children before the
    // element itself, and finalizes the tree afterwards.
    root->deactivate();
    std::function<void(Element&)> unmountAll = [&](Element& e) {
      e.visitChildren(unmountAll);
      e.unmount();
    };
    unmountAll(*root);
    owner.finalizeTree();
  }
  void pump(WidgetPtr w) {
    current = std::move(w);
    // The first pump attaches the owner and mounts inside buildScope, so the initial build runs
    // under that owner.
    if (!mounted) {
      root->attachRootOwner(owner);
      owner.buildScope(*root, [this] { root->mount(nullptr, {}); });
      mounted = true;
    } else {
      // Later pumps mark the root dirty with an empty callback; buildScope then rebuilds it and
      // its builder returns the new current.
      rootSetState([] {});
      owner.buildScope(*root);
    }
    // Ending every pump with finalizeTree settles the tree before the test inspects it; the first
    // test expects "dispose b" only after "init c".
    owner.finalizeTree();
  }
  void rebuildDirty() {
    // Rebuilds only elements already marked dirty and, unlike pump, leaves current as it is.
    owner.buildScope(*root);
    owner.finalizeTree();
  }
  // The states of every Probe in tree order.
  std::vector<ProbeState*> probes() {
    std::vector<ProbeState*> found;
    std::function<void(Element&)> walk = [&](Element& e) {
      // A pre-order walk: a parent's state comes before its descendants', so probes()[0] is the
      // outermost Probe.
      if (auto* s = dynamic_cast<StatefulElement*>(&e)) {
        if (auto* p = dynamic_cast<ProbeState*>(&s->state())) found.push_back(p);
      }
      e.visitChildren(walk);
    };
    walk(*root);
    return found;
  }
  Element* find(const std::function<bool(const Element&)>& pred) {
    Element* found = nullptr;
    std::function<void(Element&)> walk = [&](Element& e) {
      // Keeps the first match in pre-order; later matches are ignored, though the walk still
      // visits the whole tree.
      if (!found && pred(e)) found = &e;
      e.visitChildren(walk);
    };
    walk(*root);
    return found;
  }

  BuildOwner owner;
  std::unique_ptr<Element> root;
  WidgetPtr current;
  // Empty until the root's first build; pump calls it only after mounting.
  StatefulBuilder::SetState rootSetState;
  bool mounted = false;
  std::vector<std::string> errors;
};

// Without a child each Probe gets a new Leaf, so its build never returns null.
WidgetPtr probe(Log& log, std::string label, KeyPtr key = nullptr, WidgetPtr child = nullptr) {
  return make<Probe>({.key = std::move(key),
                      .label = std::move(label),
                      .log = &log,
                      .child = child ? child : make<Leaf>({})});
}

TEST(FrameworkTest, StateSurvivesRebuildWithSameTypeAndKeyAndIsReplacedOtherwise) {
  Log log;
  Harness h;
  h.pump(probe(log, "a", valueKey(1)));
  h.probes()[0]->counter = 7;
  h.pump(probe(log, "b", valueKey(1)));
  ASSERT_EQ(h.probes().size(), 1u);
  EXPECT_EQ(h.probes()[0]->counter, 7);
  h.pump(probe(log, "c", valueKey(2)));
  EXPECT_EQ(h.probes()[0]->counter, 0);
  // A widget of another type in the same place replaces the element as well.
  h.pump(make<Leaf>({}));
  EXPECT_TRUE(h.probes().empty());
  // "init c" comes before "dispose b": the replacement state exists before the old one is
  // disposed, and the old one logs its last label, b, not a.
  EXPECT_EQ(log.events, (std::vector<std::string>{"init a", "update a->b", "init c", "dispose b",
                                                  "dispose c"}));
}

TEST(FrameworkTest, ConstantWidgetReturnedAgainIsNotRebuilt) {
  Log log;
  Harness h;
  WidgetPtr constant = probe(log, "constant");
  // Every outer Probe returns the same constant pointer as its child.
  auto tree = [&](const std::string& label) { return probe(log, label, nullptr, constant); };
  h.pump(tree("outer1"));
  h.pump(tree("outer2"));
  h.pump(tree("outer3"));
  // Each pump makes a new outer widget, so the outer builds once per pump, but the identical child
  // pointer is built only the first time.
  EXPECT_EQ(log.builds["constant"], 1);
  EXPECT_EQ(log.builds["outer1"] + log.builds["outer2"] + log.builds["outer3"], 3);
  // An equal but new widget is rebuilt.
  h.pump(probe(log, "outer4", nullptr, probe(log, "constant")));
  EXPECT_EQ(log.builds["constant"], 2);
}

TEST(FrameworkTest, KeyedChildrenKeepTheirStatesWhenReordered) {
  struct Case {
    std::vector<int> before;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{1, 2, 3}, {3, 2, 1}},        // reversed
      {{1, 2, 3, 4}, {1, 4, 3, 2}},  // middle moved, prefix kept
      {{1, 2, 3}, {2, 3}},           // head removed
      {{1, 2, 3}, {1, 5, 2, 3}},     // inserted in the middle
      {{1, 2, 3, 4, 5}, {5, 1, 3}},  // several removed and moved
  };
  for (const Case& c : cases) {
    Log log;
    Harness h;
    auto list = [&](const std::vector<int>& ids) {
      WidgetList children = {};
      // Labels are the ids and keys are valueKey(id), so each state can be traced back to its id.
      for (int id : ids) children.push_back(probe(log, std::to_string(id), valueKey(id)));
      return make<Many>({.children = children});
    };
    h.pump(list(c.before));
    // Marks each state with ten times its id, so the state for id 3 holds 30.
    for (ProbeState* s : h.probes()) s->counter = std::stoi(s->widget().args().label) * 10;
    h.pump(list(c.after));
    std::vector<int> counters;
    std::vector<int> expected;
    for (ProbeState* s : h.probes()) counters.push_back(s->counter);
    for (int id : c.after) {
      bool existed = std::find(c.before.begin(), c.before.end(), id) != c.before.end();
      // Surviving ids keep id * 10 and new ids start at 0: {1, 2, 3} -> {1, 5, 2, 3} expects {10,
      // 0, 20, 30}.
      expected.push_back(existed ? id * 10 : 0);
    }
    EXPECT_EQ(counters, expected);
    int disposed = 0;
    // rfind(prefix, 0) == 0 tests whether the event starts with "dispose".
    for (const auto& e : log.events) disposed += e.rfind("dispose", 0) == 0;
    int removed = 0;
    for (int id : c.before) {
      removed += std::find(c.after.begin(), c.after.end(), id) == c.after.end();
    }
    // One dispose per removed id: {1, 2, 3, 4, 5} -> {5, 1, 3} drops ids 2 and 4, so two.
    EXPECT_EQ(disposed, removed);
  }
}

TEST(FrameworkTest, UnkeyedChildrenAreMatchedByPosition) {
  Log log;
  Harness h;
  h.pump(make<Many>({.children = {probe(log, "a"), probe(log, "b")}}));
  h.probes()[0]->counter = 1;
  h.probes()[1]->counter = 2;
  // Without keys the first two slots reuse their old states although the labels swapped, so
  // counters stay 1 and 2 by position; the third slot gets a new state.
  h.pump(make<Many>({.children = {probe(log, "b"), probe(log, "a"), probe(log, "c")}}));
  auto states = h.probes();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]->counter, 1);
  EXPECT_EQ(states[1]->counter, 2);
  EXPECT_EQ(states[2]->counter, 0);
}

// A widget that reads Shared and records the value it saw.
class Reader : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
    std::vector<int>* seen = nullptr;
  };
  explicit Reader(Args args) : StatelessWidget(args.key), seen_(args.seen) {}
  WidgetPtr build(BuildContext& context) const override {
    // Registers this element as a dependant of the nearest Shared, which is how a change of value
    // reaches it; -1 is recorded when there is none.
    const Shared* shared = context.dependOnInheritedWidgetOfExactType<Shared>();
    seen_->push_back(shared ? shared->value : -1);
    return make<Leaf>({});
  }

 private:
  std::vector<int>* seen_;
};

TEST(FrameworkTest, DependantsRebuildOnlyWhenUpdateShouldNotify) {
  std::vector<int> seen;
  WidgetPtr reader = make<Reader>({.seen = &seen});  // constant: only a notification rebuilds it
  Harness h;
  h.pump(make<Shared>({.value = 1, .child = reader}));
  h.pump(make<Shared>({.value = 1, .child = reader}));
  // The second pump, with an equal value and the same reader pointer, adds nothing.
  EXPECT_EQ(seen, (std::vector<int>{1}));
  h.pump(make<Shared>({.value = 2, .child = reader}));
  // Value 2 makes updateShouldNotify true, so the otherwise unchanged reader builds again.
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  // Without an ancestor of the type the lookup gives null.
  h.pump(make<Reader>({.seen = &seen}));
  EXPECT_EQ(seen.back(), -1);
}

TEST(FrameworkTest, DirtyElementsRebuildParentsFirstAndOnce) {
  Log log;
  Harness h;
  h.pump(probe(log, "outer", nullptr, probe(log, "inner")));
  auto states = h.probes();
  log.builds.clear();
  // Three calls mark two states dirty, inner twice.
  states[1]->setState();
  states[0]->setState();
  states[1]->setState();
  EXPECT_TRUE(h.owner.hasDirtyElements());
  h.rebuildDirty();
  // The outer rebuild returns a new inner widget, which rebuilds inner once.
  EXPECT_EQ(log.builds["outer"], 1);
  // Each label builds exactly once, although inner was marked twice and its parent rebuilt as
  // well.
  EXPECT_EQ(log.builds["inner"], 1);
  EXPECT_FALSE(h.owner.hasDirtyElements());
}

class Thrower : public StatelessWidget {
 public:
  struct Args {
    KeyPtr key = {};
  };
  explicit Thrower(Args args) : StatelessWidget(args.key) {}
  // Every build throws, and the framework is expected to catch it.
  WidgetPtr build(BuildContext&) const override { throw std::runtime_error("bad build"); }
};

TEST(FrameworkTest, BuildErrorShowsErrorWidgetAndIsReported) {
  Log log;
  Harness h;
  h.pump(probe(log, "parent", nullptr, make<Thrower>({})));
  // The handler receives the exception's message exactly once.
  ASSERT_EQ(h.errors, (std::vector<std::string>{"bad build"}));
  Element* error =
      h.find([](const Element& e) { return typeid(e.widget()) == typeid(ErrorWidget); });
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(static_cast<const ErrorWidget&>(error->widget()).message(), "bad build");
  // A later good build replaces the error widget.
  h.pump(probe(log, "parent", nullptr, make<Leaf>({})));
  EXPECT_EQ(h.find([](const Element& e) { return typeid(e.widget()) == typeid(ErrorWidget); }),
            nullptr);
  // The good build reports nothing new, so the count stays at 1.
  EXPECT_EQ(h.errors.size(), 1u);
}

TEST(FrameworkTest, SetStateAfterDisposeIsIgnored) {
  Log log;
  Harness h;
  h.pump(probe(log, "gone"));
  // A late callback keeps the state object alive, as a pending future's continuation would.
  std::shared_ptr<StateBase> late = h.probes()[0]->shared_from_this();
  EXPECT_TRUE(late->mounted());
  h.pump(make<Leaf>({}));
  EXPECT_FALSE(late->mounted());
  bool ran = false;
  // On an unmounted state the callback does not run and nothing is marked dirty.
  late->setState([&ran] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_FALSE(h.owner.hasDirtyElements());
}

}  // namespace
}  // namespace ui
