// norvane-mpi: the console search spread over MPI ranks. Rank 0 reads and checks
// the arguments and writes everything norvane-cli writes, with the cluster's
// coordinator as the run's window executor; the other ranks are its workers. With
// one rank, that rank searches alone.
#include <mpi.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <thread>

#include "cli/console.h"
#include "cluster/cluster_coordinator.h"
#include "cluster/cluster_worker.h"
#include "mpi/mpi_transport.h"

namespace {

const char* const PROGRAM = "norvane-mpi";

// Threads per worker when --threads is not given: this node's cores shared among
// the workers on it (rank 0, the coordinator, computes nothing).
int default_worker_threads(int rank) {
  MPI_Comm node;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, rank, MPI_INFO_NULL, &node);
  int ranks_here = 1;
  MPI_Comm_size(node, &ranks_here);
  int coordinator_here = rank == 0 ? 1 : 0;
  MPI_Allreduce(MPI_IN_PLACE, &coordinator_here, 1, MPI_INT, MPI_MAX, node);
  MPI_Comm_free(&node);
  const int workers_here = std::max(ranks_here - coordinator_here, 1);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / workers_here);
}

int coordinate(int argc, char** argv, int ranks) {
  if (ranks == 1) return run_console_program(PROGRAM, argc, argv);
  MpiTransport transport;
  std::optional<ClusterCoordinator> coordinator;
  const int status = run_console_program(PROGRAM, argc, argv, [&](const std::string& setup) -> WindowExecutor& {
    return coordinator.emplace(transport, ranks - 1, setup);
  });
  release_workers(transport, ranks - 1);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  int provided = 0;
  MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &provided);
  int rank = 0;
  int ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  const int worker_threads = default_worker_threads(rank);
  int status = EXIT_FOUND;
  if (rank == 0) {
    status = coordinate(argc, argv, ranks);
  } else {
    // mpirun passes Ctrl-C and SIGTERM to every rank: the coordinator alone acts
    // on them, and stops the workers with a message.
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_IGN);
    MpiTransport transport;
    serve_coordinator(transport, [worker_threads](const std::string& body) {
      return worker_run_request(body, worker_threads);
    });
  }
  MPI_Finalize();
  return status;
}
