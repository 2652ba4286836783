# Enrollment: one credential of one user by backup number, and the list of
# enrolled credentials.
target_sources(tolva_core PRIVATE
  enroll/all_user_id.cpp
  enroll/credential_exchange.cpp
  enroll/enroll_data.cpp
  enroll/enroll_slots.cpp
  enroll/host_data.cpp
  enroll/user_id_list.cpp
  enroll/user_list_forms.cpp
  enroll/variant_array.cpp
)
