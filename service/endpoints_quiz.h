#pragma once

#include "service/service.h"

namespace service {

// The daily quiz's endpoints: question.action, answer.action and addfavorite.action, with their
// sign orders. Fixture keys they read (each checked; a wrong type reads as missing):
//   "quiz": {"stype": 10, "reward": 10,
//            "questions": [{"id": 501, "img": "dl/q1.png", "question": "...", "answer": "B",
//                           "options": "A|B|C|D", "title": "...", "merchant": {...}}, ...]}
// and the keys they keep their state under:
//   "quizProgress": {"<uid>": {"size": n, "answered": [aid, ...]}}
// "size" counts the right answers (the client ends the day at 10). A saved ad goes into the
// favourites list that viewfavorite.action answers: "favorites": {"<uid>": [{id, img, title}]}.
void installQuizEndpoints(Service& service);

}  // namespace service
