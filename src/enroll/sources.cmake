# Enrollment: one credential of one user by backup number, and the list of
# enrolled credentials.
tolva_sources(enroll
  all_user_id.cpp
  credential_exchange.cpp
  enroll_data.cpp
  enroll_slots.cpp
  host_data.cpp
  user_id_list.cpp
  user_list_forms.cpp
  variant_array.cpp)
