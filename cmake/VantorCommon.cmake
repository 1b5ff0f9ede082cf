# vantor_common: what every target of the project is built with. Each target links it instead
# of taking directory-wide options; a library passes it on to whoever links the library.
add_library(vantor_common INTERFACE)

if(MSVC)
    target_compile_options(vantor_common INTERFACE /W4 /utf-8 $<$<BOOL:${VANTOR_WERROR}>:/WX>)
else()
    target_compile_options(vantor_common INTERFACE -Wall -Wextra -Wpedantic
                                                   $<$<BOOL:${VANTOR_WERROR}>:-Werror>)
endif()

# Texts come from QStringLiteral or an explicit decoding. Test tables may still write their
# expected texts as plain literals (targets with the VANTOR_TEST property).
target_compile_definitions(vantor_common INTERFACE
    QT_NO_KEYWORDS
    $<IF:$<BOOL:$<TARGET_PROPERTY:VANTOR_TEST>>,QT_RESTRICTED_CAST_FROM_ASCII,QT_NO_CAST_FROM_ASCII>)

if(VANTOR_FUZZ)
    target_compile_options(vantor_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                   -fno-omit-frame-pointer)
    target_link_options(vantor_common INTERFACE -fsanitize=address,undefined)
elseif(VANTOR_SANITIZE)
    target_compile_options(vantor_common INTERFACE -fsanitize=address,undefined
                                                   -fno-sanitize-recover=undefined
                                                   -fno-omit-frame-pointer)
    target_link_options(vantor_common INTERFACE -fsanitize=address,undefined)
endif()
