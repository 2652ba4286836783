// Answer's body (replies.h).
#pragma once

#include <exception>

#include "store/store.h"

namespace tolvad {

template <typename Body>
void Answer(httplib::Response& res, Body body) {
  // BadInput and HttpFailure are std::exceptions too, so the handler for std::exception has to
  // stay last: placed first, it would turn a 400 or a 404 into a 500.
  try {
    body();
  } catch (const BadInput& error) {
    ReplyError(res, 400, error.what(), error.field());
  } catch (const HttpFailure& error) {
    ReplyError(res, error.status(), error.what());
  } catch (const tolva_collect::StoreError& error) {
    ReplyError(res, 503, std::string("the database did not answer: ") + error.what());
  } catch (const std::exception& error) {
    ReplyError(res, 500, error.what());
  }
}

}  // namespace tolvad
