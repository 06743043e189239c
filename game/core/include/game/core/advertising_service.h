#pragma once
// The advertising service the menus and battles ask for banners and full-screen adverts. Requests
// are fire-and-forget: they return nothing, never block and never change the scene or the time
// scale, so the game behaves the same whether an advert shows or not.
namespace game {

class AdvertisingService {
 public:
  virtual ~AdvertisingService() = default;
  virtual void showFullScreenAdvert() = 0;
  virtual void showBanner() = 0;
  virtual void hideBanner() = 0;

  // The running engine's service: the one set last, else one that shows nothing.
  static AdvertisingService& current();
  // For the running engine; not owned; null restores the service that shows nothing.
  static void setCurrent(AdvertisingService* service);
};

// This build ships without an advertising network: every request is accepted and shows nothing.
class NoAdvertising final : public AdvertisingService {
 public:
  void showFullScreenAdvert() override {}
  void showBanner() override {}
  void hideBanner() override {}
};

}  // namespace game
