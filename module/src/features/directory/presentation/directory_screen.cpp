/*
 * Builds the start menu: a scaffold whose app bar has a gradient behind the white logo and the
 * close button. The body is a scrolling column with a heading and a picture card for each feature,
 * and the powered-by footer sits at the bottom. Each card is an ink well that pushes a material
 * page route named after its feature, and the route's builder returns the shared screen instance
 * that featureScreen picks from that name. The two feature descriptions are statics built once, on
 * the first build.
 */
#include "module/src/features/directory/presentation/directory_screen.h"

#include <string>

#include "module/src/common_widgets/close_sdk_button.h"
#include "module/src/common_widgets/powered_by_bottom.h"
#include "module/src/constants/styles.h"
#include "module/src/features/assessments/presentation/assessments_list/assessments_list_screen.h"
#include "module/src/features/prescriptions/presentation/prescription_categories/prescription_categories_screen.h"
#include "platform/widgets/asset_picture.h"
#include "platform/widgets/svg_picture_widget.h"
#include "ui/material/app_bar.h"
#include "ui/material/ink_well.h"
#include "ui/material/page.h"
#include "ui/material/scaffold.h"
#include "ui/material/theme.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/container.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/scroll_view.h"
#include "ui/widgets/text.h"

namespace velk {

namespace {

// What one card of the menu shows and opens.
struct Feature {
  // The route name, used both for the pushed route and as the card's key.
  const char* routeName;
  // Asset path of the card's picture, drawn at 200 by 200.
  const char* imageAsset;
  // Highlight colour of the card's ink well.
  ui::Color colour;
  const char* screenName;
};

// Chosen by route name alone: "assessments" opens the assessments list, and any other name opens
// the prescription categories.
const ui::WidgetPtr& featureScreen(const Feature& feature) {
  return std::string(feature.routeName) == "assessments" ? AssessmentsListScreen::constant()
                                                         : PrescriptionCategoriesScreen::constant();
}

ui::WidgetPtr featureCard(ui::BuildContext& context, const Feature& feature) {
  // The menu's build context, held by the tap handler so that the route is pushed through that
  // context's navigator.
  ui::BuildContext* tapped = &context;
  // A copy, so the closures do not refer to the caller's Feature.
  Feature f = feature;
  return ui::make<ui::InkWell>(
      {
          // Named after the route it opens, so that a test driver can find the card.
          .key = ui::ValueKey<std::string>::make(f.routeName),
          // Opens the feature above the menu; the result of the push is not used.
          .onTap =
              [tapped, f] {
                // maintainState keeps the pushed screen's state while another route covers it, and
                // the route opens as a normal page rather than a full-screen dialog.
                ui::Navigator::push(
                    *tapped, ui::MaterialPageRoute::make({
                                 .builder = [f](ui::BuildContext&) { return featureScreen(f); },
                                 .settings = {.name = f.routeName},
                                 .maintainState = true,
                                 .fullscreenDialog = false,
                             }));
              },
          .highlightColor = f.colour,
          .customBorder = std::make_shared<const ui::RoundedRectangleBorder>(
              ui::BorderSide::none(), kSmallBorderRadiusCircular),
          .child =
              ui::make<ui::Padding>(
                  {
                      .padding = ui::EdgeInsets::all(2),
                      .child =
                          ui::make<ui::Container>(
                              {
                                  .decoration =
                                      ui::BoxDecoration{
                                          .color = kWhiteColor,
                                          .borderRadius = kSmallBorderRadiusCircular,
                                          .boxShadow = {ui::BoxShadow{.color = kShadowColor,
                                                                      .offset = {0, 5},
                                                                      .blurRadius = 10,
                                                                      .spreadRadius = 0}},
                                      },
                                  .width = 260,
                                  .height = 220,
                                  .child = ui::make<ui::ClipRRect>({
                                      .borderRadius = kSmallBorderRadiusCircular,
                                      .clipBehavior = ui::Clip::antiAlias,
                                      .child = ui::make<platform::AssetPicture>({
                                          .name = f.imageAsset,
                                          .width = 200,
                                          .height = 200,
                                      }),
                                  }),
                              }),
                  }),
      });
}

// Holds only the logo path; everything else is rebuilt from the theme on each build.
class DirectoryScreenState : public ui::State<DirectoryScreen> {
 public:
  ui::WidgetPtr build(ui::BuildContext& context) override;

 private:
  // Asset path of the logo drawn as the app bar's title.
  std::string logoPath = "assets/velk_logo_white.svg";
};

ui::WidgetPtr DirectoryScreenState::build(ui::BuildContext& context) {
  const ui::ThemeData& theme = ui::Theme::of(context);
  // Function-local statics, built on the first build and shared by every later one.
  static const Feature kAssessments{"assessments", "assets/assessments_thumbnail.png",
                                    kDefaultPrimaryColor, "AssessmentsListScreen"};
  static const Feature kPrescriptions{"prescriptions", "assets/prescriptions_thumbnail.png",
                                      kPrescriptionsAccentColor, "PrescriptionCategoriesScreen"};
  // A headline in the theme's large style, recoloured and set to weight 700.
  auto heading = [&theme](const char* text, ui::Color colour) {
    ui::TextStyle changes;
    changes.color = colour;
    changes.fontWeight = ui::FontWeight::w700;
    return ui::Text::plain(text, theme.textTheme.headlineLarge.copyWith(changes));
  };
  // Runs from navy at the top to the primary colour at the bottom, and sits behind the app bar as
  // its flexible space.
  ui::WidgetPtr gradient =
      ui::make<ui::Container>(
          {
              .decoration =
                  ui::BoxDecoration{
                      .gradient =
                          ui::LinearGradient{
                              .begin = ui::Alignment::topCenter(),
                              .end = ui::Alignment::bottomCenter(),
                              .colors = {kDarkNavyColor, kDefaultPrimaryColor},
                          },
                  },
          });
  // The background comes from the theme, while the app bar and the footer are set here.
  return ui::make<ui::Scaffold>({
      // 2. The branded bar: the white logo on the navy-to-blue gradient, the close button.
      .appBar = ui::make<ui::AppBar>({
          .title = platform::SvgPictureWidget::asset(logoPath, std::nullopt, 16),
          .actions = {CloseSdkButton::constant()},
          .flexibleSpace = gradient,
      }),
      // 3. The two features, one under the other.
      .body = ui::make<ui::SingleChildScrollView>({
          .child = ui::make<ui::Center>({
              .child = ui::make<ui::Column>({
                  .children =
                      {
                          ui::make<ui::SizedBox>({.height = 32}),
                          ui::Text::plain("Test your moves", theme.textTheme.bodyMedium),
                          heading("Assessments", kDefaultPrimaryColor),
                          ui::make<ui::SizedBox>({.height = 8}),
                          featureCard(context, kAssessments),
                          ui::make<ui::SizedBox>({.height = 40}),
                          ui::Text::plain("Improve your moves", theme.textTheme.bodyMedium),
                          heading("Prescriptions", kPrescriptionsAccentColor),
                          ui::make<ui::SizedBox>({.height = 8}),
                          featureCard(context, kPrescriptions),
                      },
              }),
          }),
      }),
      // 4. The footer without a shadow.
      .bottomNavigationBar = ui::make<PoweredByBottom>({.showShadow = false}),
      .backgroundColor = theme.scaffoldBackgroundColor,
  });
}

}  // namespace

// One shared instance, so every reference to the menu is the same widget.
const ui::WidgetPtr& DirectoryScreen::constant() {
  static const ui::WidgetPtr instance = std::make_shared<const DirectoryScreen>();
  return instance;
}

std::unique_ptr<ui::StateBase> DirectoryScreen::createState() const {
  return std::make_unique<DirectoryScreenState>();
}

}  // namespace velk
