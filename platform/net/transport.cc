#include "platform/net/transport.h"

#include "platform/net/curl_transport.h"

namespace net {

namespace {
std::shared_ptr<Transport>& slot() {
  static std::shared_ptr<Transport> installed;
  return installed;
}
}  // namespace

Transport& transport() {
  if (!slot()) slot() = std::make_shared<CurlTransport>();
  return *slot();
}

void setTransport(std::shared_ptr<Transport> t) { slot() = std::move(t); }

std::shared_ptr<Transport> currentTransport() {
  transport();
  return slot();
}

}  // namespace net
