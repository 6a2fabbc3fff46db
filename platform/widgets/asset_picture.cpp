/*
 * Builds a CachedPicture that decodes an asset file through the scope's decoder; AssetPicture only
 * supplies the cache key, loader, placeholder and error widget from its arguments.
 */
#include "platform/widgets/asset_picture.h"

#include <memory>

#include "platform/paths/asset_paths.h"
#include "platform/widgets/cached_picture.h"
#include "platform/widgets/media_scope.h"
#include "ui/widgets/basic.h"
#include "ui/widgets/image.h"

namespace platform {

AssetPicture::AssetPicture(Args args) : StatelessWidget(args.key), args_(std::move(args)) {}

ui::WidgetPtr AssetPicture::build(ui::BuildContext&) const {
  const Args& a = args_;
  // Copied out of args_, so the lambdas below hold their own values rather than references into
  // this widget.
  const std::string name = a.name;
  auto errorBuilder = a.errorBuilder;
  std::optional<double> width = a.width;
  std::optional<double> height = a.height;
  return ui::make<CachedPicture>({
      // Apart from network pictures, whose sources are URLs.
      .source = "asset:" + name,
      .load =
          [name](const std::shared_ptr<MediaServices>& services, TargetSize target) {
            // The name is resolved only when the loader runs, so a folder set after build is the
            // one read; target bounds the decoded size.
            return services->decoder().decodeFile(resolveAsset(name).string(), target);
          },
      // An empty picture box while it decodes.
      .placeholder =
          [width, height](ui::BuildContext&) {
            return ui::make<ui::RawImage>({.width = width, .height = height});
          },
      .errorWidget =
          [errorBuilder](ui::BuildContext& context, std::exception_ptr error) {
            return errorBuilder ? errorBuilder(context, error) : ui::SizedBox::shrink();
          },
      .width = width,
      .height = height,
      .alignment = a.alignment,
  });
}

}  // namespace platform
