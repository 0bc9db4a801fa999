# ZIDAZA_SANITIZE=address,undefined builds everything with those sanitizers,
# stopping at the first report.
if(ZIDAZA_SANITIZE)
  add_compile_options(-fsanitize=${ZIDAZA_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ZIDAZA_SANITIZE})
endif()
