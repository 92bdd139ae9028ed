// A cluster inside one process: workers on threads of their own, each serving the
// coordinator over an InMemoryNetwork, and the coordinator that drives them. The
// tests run the real coordinator and the real workers with it, without MPI.
#pragma once

#include <thread>
#include <vector>

#include "cluster/cluster_coordinator.h"
#include "cluster/cluster_worker.h"
#include "cluster/in_memory_network.h"

class InProcessCluster {
 public:
  // setup: the body of the setup message; read_setup: each worker's reader of it.
  InProcessCluster(int workers, const std::string& setup, const SetupReader& read_setup);
  // Releases the workers and waits for their threads.
  ~InProcessCluster();
  InProcessCluster(const InProcessCluster&) = delete;
  InProcessCluster& operator=(const InProcessCluster&) = delete;

  ClusterCoordinator& coordinator() { return coordinator_; }

 private:
  InMemoryNetwork network_;
  ClusterCoordinator coordinator_;
  std::vector<std::thread> workers_;
};
