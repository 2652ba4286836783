if(TOLVA_SANITIZE)
  add_compile_options(-fsanitize=${TOLVA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${TOLVA_SANITIZE})
endif()
