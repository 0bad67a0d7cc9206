# Every fuzz target also in the ordinary and the sanitizer builds, with a small main of its own in
# place of libFuzzer: a change of a reader's interface that breaks a target fails the build here,
# and ctest replays the target's seeds (label core).
set(fuzz_records ${CMAKE_CURRENT_SOURCE_DIR}/../records/data)
set(fuzz_seeds ${CMAKE_CURRENT_SOURCE_DIR}/seeds)
function(orva_add_fuzz_replay name lib)
    add_executable(replay_${name} ${name}.cpp FuzzReplay.cpp)
    target_link_libraries(replay_${name} PRIVATE ${lib} Qt6::Core)
    add_test(NAME fuzz.${name} COMMAND replay_${name} ${ARGN})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS core TIMEOUT 120
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()

# Every target of the text readers also gets the findings of all of them: any input must pass.
orva_add_fuzz_replay(RunFileFuzz orva_records ${fuzz_records}/pretest-example.orv
    ${fuzz_records}/malformed ${fuzz_records}/fuzz-regressions)
orva_add_fuzz_replay(UserLogFuzz orva_records ${fuzz_records}/malformed
    ${fuzz_records}/fuzz-regressions)
orva_add_fuzz_replay(SettingsFuzz orva_records ${fuzz_seeds}/SettingsFuzz
    ${fuzz_records}/malformed/settings-damaged.ini)
orva_add_fuzz_replay(InstallationValuesFuzz orva_records ${fuzz_seeds}/InstallationValuesFuzz
    ${fuzz_records}/malformed/registry-damaged.ini)
orva_add_fuzz_replay(OwnListsFuzz orva_records ${fuzz_seeds}/OwnListsFuzz
    ${fuzz_records}/malformed/ownlists-damaged.ors)
orva_add_fuzz_replay(StringTableFuzz orva_support ${CMAKE_CURRENT_SOURCE_DIR}/../../resources/strings)
orva_add_fuzz_replay(WaveFuzz orva_audio ${fuzz_seeds}/WaveFuzz)
orva_add_fuzz_replay(AnswerRecordingsFuzz orva_records ${fuzz_seeds}/AnswerRecordingsFuzz)
