#pragma once

#include <memory>
#include <string>

#include "platform/base/json.h"

namespace ui {
class ViewController;
}  // namespace ui

class TCWBApi;

// What a Tencent Weibo client reports back to the screen that asked it.
class TCWBApiDelegate {
 public:
  virtual ~TCWBApiDelegate() = default;
  // The answer to checkAuthValid: whether the stored authorisation still holds.
  virtual void didCheckAuthValid(bool bResult, const std::string& suggest) = 0;
  virtual void DidAuthFinished(TCWBApi& wbapi) = 0;
  virtual void DidAuthFailWithError(const std::string& error) = 0;
  // The answer of an interface call, raw bytes as the service sent them.
  virtual void didReceiveRawData(const std::string& data, int reqNo) = 0;
  virtual void didFailWithError(const std::string& error, int reqNo) = 0;
};

// The Tencent Weibo client the web-page screen talks to. No client ships with the application:
// the screen's `wbapi` stays empty unless one is handed to it.
class TCWBApi {
 public:
  virtual ~TCWBApi() = default;
  // Asks whether a valid authorisation is held; answers later through didCheckAuthValid.
  virtual void checkAuthValid(std::weak_ptr<TCWBApiDelegate> delegate) = 0;
  // Logs in over `presenting`; answers through DidAuthFinished or DidAuthFailWithError.
  virtual void loginWithDelegate(std::weak_ptr<TCWBApiDelegate> delegate,
                                 std::shared_ptr<ui::ViewController> presenting) = 0;
  // Calls an interface ("t/add_pic") with `params` (a picture is given by its bundle image
  // name under "pic"); answers through didReceiveRawData or didFailWithError.
  virtual void requestWithParams(const base::Json& params, const std::string& apiName, const std::string& httpMethod,
                                 std::weak_ptr<TCWBApiDelegate> delegate) = 0;
};
