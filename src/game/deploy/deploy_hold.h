// The test build's way to hold a deployment at its start, so an end-to-end
// test can act while one launch is in the middle of writing the game's files:
// with TESSALOOM_TEST_DEPLOY_HOLD naming a file, the deployment waits while
// that file exists (two minutes at most). Other builds never wait.
#pragma once

namespace tessaloom::game::deploy {

void wait_while_test_holds_deployment();

}  // namespace tessaloom::game::deploy
