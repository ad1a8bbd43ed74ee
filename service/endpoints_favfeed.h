#pragma once

#include "service/service.h"

namespace service {

// The favourites and feedback endpoints of the stand-in server:
//   viewfavorite.action  signs uid + deviceId; answers {"errMsg": "", "ad": [...]} with the
//                        user's entries of the fixture's "favorites" (uid -> list of ads),
//                        relative "img" addresses made absolute under the service's address.
//   delfavorite.action   signs uid + deviceId + aid; removes the user's first entry whose
//                        "id" reads as aid.
//   feedback.action      signs uid + deviceId + title + content; appends the feedback to the
//                        state's "feedbacks" list and answers {"errMsg": "", "message":
//                        the fixture's "feedbackReply" text (a default when none)}.
// Fixture values of the wrong type read as absent; they never stop the server.
void installFavfeedEndpoints(Service& service);

}  // namespace service
